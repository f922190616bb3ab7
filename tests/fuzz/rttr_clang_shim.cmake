# clang 14 with libstdc++ 12 in C++20 mode rejects one declaration of the reflection library's
# headers: a default argument that builds a vector of a type still incomplete at that point.
# A clang build (the fuzzers, the sanitizer build) reads rewritten copies of the two headers
# involved instead; the library's binary interface is unchanged (the same member function is
# called).
set(shim ${CMAKE_BINARY_DIR}/rttr_shim/rttr)
find_path(CORVANE_RTTR_INCLUDE rttr/type.h REQUIRED)
file(READ ${CORVANE_RTTR_INCLUDE}/rttr/type.h type_header)
string(REPLACE
    "variant create(std::vector<argument> args = std::vector<argument>()) const;"
    "variant create(std::vector<argument> args) const;
        template <typename... A> requires (sizeof...(A) == 0)
        std::conditional_t<sizeof...(A) == 0, variant, void> create(A...) const
        { return create(std::vector<std::conditional_t<sizeof...(A) == 0, argument, void>>{}); }"
    type_header "${type_header}")
# Written only when the text changes: a header rewritten at every configure would make every
# engine source out of date, and each fuzz run would rebuild the whole engine.
function(corvane_write_if_changed path text)
    if(EXISTS ${path})
        file(READ ${path} old)
        if(old STREQUAL text)
            return()
        endif()
    endif()
    file(WRITE ${path} "${text}")
endfunction()
corvane_write_if_changed(${shim}/type.h "${type_header}")
# These include type.h by a relative name, which would find the original beside them.
foreach(header type registration)
    file(READ ${CORVANE_RTTR_INCLUDE}/rttr/${header} text)
    string(REGEX REPLACE "#include \"([a-z_./]+)\"" "#include <rttr/\\1>" text "${text}")
    corvane_write_if_changed(${shim}/${header} "${text}")
endforeach()
include_directories(BEFORE ${CMAKE_BINARY_DIR}/rttr_shim)
