# The runtime tests start the host with an assembly of their own: the script library and the
# game's scripts with the test scripts added, once as built and once as a reload would bring it.
set(CORVANE_TEST_SCRIPT_OUTPUT ${CMAKE_BINARY_DIR}/bin/TestDependencies)
file(GLOB CORVANE_TEST_SCRIPT_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/*.cs)

foreach(variant ScriptTests ScriptTestsReloaded)
    set(output ${CORVANE_TEST_SCRIPT_OUTPUT}/${variant}.dll)
    set(defines)
    if(variant STREQUAL "ScriptTestsReloaded")
        set(defines -define:RELOADED)
    endif()
    add_custom_command(OUTPUT ${output}
        COMMAND ${CMAKE_COMMAND} -E make_directory ${CORVANE_TEST_SCRIPT_OUTPUT}
        COMMAND ${MCS_EXECUTABLE} ${CORVANE_MCS_FLAGS} ${defines} -out:${output} ${CORVANE_CSHARP_SOURCES} ${CORVANE_TEST_SCRIPT_SOURCES}
        DEPENDS ${CORVANE_CSHARP_SOURCES} ${CORVANE_TEST_SCRIPT_SOURCES}
        COMMENT "Compiling ${output}"
        VERBATIM)
    list(APPEND CORVANE_TEST_ASSEMBLIES ${output})
endforeach()
add_custom_target(corvane_test_scripts DEPENDS ${CORVANE_TEST_ASSEMBLIES})
