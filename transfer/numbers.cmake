# Number text rules: reading and writing numbers under the decimal mark.
# Included from transfer/CMakeLists.txt.

# The rules compute in the x87 80-bit extended format and take its values
# apart bit by bit; a compiler whose long double is anything else (MSVC's is
# a plain double) would silently change what the export files contain.
include(CheckCXXSourceCompiles)
check_cxx_source_compiles([=[
#include <cfloat>
static_assert(LDBL_MANT_DIG == 64 && LDBL_MAX_EXP == 16384, "x87 extended");
int main() { return 0; }
]=] NICOLET_LONG_DOUBLE_IS_X87_EXTENDED)
if(NOT NICOLET_LONG_DOUBLE_IS_X87_EXTENDED)
  message(FATAL_ERROR
    "nicolet_numbers needs a compiler whose long double is the x87 80-bit "
    "extended format (64-bit significand: LDBL_MANT_DIG == 64, "
    "LDBL_MAX_EXP == 16384); ${CMAKE_CXX_COMPILER_ID} ${CMAKE_CXX_COMPILER_VERSION} "
    "for ${CMAKE_SYSTEM_PROCESSOR} does not have it. Use GCC or Clang on x86 "
    "(MinGW-w64 on Windows).")
endif()

if(WIN32)
  set(_nicolet_decimal_mark_source decimal_mark_win32.cpp)
else()
  set(_nicolet_decimal_mark_source decimal_mark_posix.cpp)
endif()

add_library(nicolet_numbers STATIC
  ${CMAKE_CURRENT_SOURCE_DIR}/decimal_mark.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/${_nicolet_decimal_mark_source}
  ${CMAKE_CURRENT_SOURCE_DIR}/extended_decimal.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/extended_to_double.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/number_bigint.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/number_format.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/number_text.cpp)
target_include_directories(nicolet_numbers PUBLIC ${PROJECT_SOURCE_DIR})
unset(_nicolet_decimal_mark_source)
