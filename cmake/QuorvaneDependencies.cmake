# Every dependency comes from Debian's packages; nothing is downloaded.

find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)
find_package(ZLIB REQUIRED)
pkg_check_modules(FONTCONFIG REQUIRED IMPORTED_TARGET fontconfig)
pkg_check_modules(FREETYPE REQUIRED IMPORTED_TARGET freetype2)
pkg_check_modules(GL REQUIRED IMPORTED_TARGET gl)
pkg_check_modules(GLU REQUIRED IMPORTED_TARGET glu)

if(QUORVANE_BUILD_TESTS)
    find_package(GTest REQUIRED)
endif()
if(QUORVANE_BUILD_BENCH)
    find_package(benchmark REQUIRED)
endif()
