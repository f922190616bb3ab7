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
# The library identifies a type by the name the compiler prints for it, and it was built with
# gcc: clang's names for the integer types and std::string ("unsigned long" against gcc's
# "long unsigned int") would make them types of their own beside the library's, and the
# library's conversions (an enum or a 64-bit number read as a number) would fail. A clang build
# gives those types gcc's names.
file(READ ${CORVANE_RTTR_INCLUDE}/rttr/detail/type/type_name.h name_header)
string(REPLACE
    "RTTR_LOCAL RTTR_INLINE string_view get_type_name() RTTR_NOEXCEPT
{
    return"
    "RTTR_LOCAL RTTR_INLINE string_view get_type_name() RTTR_NOEXCEPT
{
    if constexpr (std::is_same_v<T, long>) return \"long int\";
    else if constexpr (std::is_same_v<T, unsigned long>) return \"long unsigned int\";
    else if constexpr (std::is_same_v<T, long long>) return \"long long int\";
    else if constexpr (std::is_same_v<T, unsigned long long>) return \"long long unsigned int\";
    else if constexpr (std::is_same_v<T, short>) return \"short int\";
    else if constexpr (std::is_same_v<T, unsigned short>) return \"short unsigned int\";
    else if constexpr (std::is_same_v<T, std::string>) return \"std::__cxx11::basic_string<char>\";
    else return"
    name_header "${name_header}")
string(REPLACE "#include \"rttr/string_view.h\"" "#include \"rttr/string_view.h\"\n\n#include <string>\n#include <type_traits>"
    name_header "${name_header}")
corvane_write_if_changed(${shim}/detail/type/type_name.h "${name_header}")
include_directories(BEFORE ${CMAKE_BINARY_DIR}/rttr_shim)
