# Every dependency comes from Debian's packages; nothing is downloaded.

find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)
find_package(ZLIB REQUIRED)
pkg_check_modules(FONTCONFIG REQUIRED IMPORTED_TARGET fontconfig)
pkg_check_modules(FREETYPE REQUIRED IMPORTED_TARGET freetype2)
pkg_check_modules(POLYCLIPPING REQUIRED IMPORTED_TARGET polyclipping)
pkg_check_modules(LIB2GEOM REQUIRED IMPORTED_TARGET 2geom)
# libOpenGL without GLX: the model draws through whatever context is current.
pkg_check_modules(OPENGL REQUIRED IMPORTED_TARGET opengl)
# EGL for the off-screen contexts; GLU for mipmaps, image scaling and the
# perspective.
pkg_check_modules(EGL REQUIRED IMPORTED_TARGET egl)
pkg_check_modules(GLU REQUIRED IMPORTED_TARGET glu)

if(QUORVANE_BUILD_TESTS)
    find_package(GTest REQUIRED)
endif()
if(QUORVANE_BUILD_BENCH)
    find_package(benchmark REQUIRED)
endif()

# Image codecs: PNG, JPEG, TIFF and GIF go through their libraries; BMP, TGA,
# PCX, ICO and WBMP are our own code.
pkg_check_modules(PNG REQUIRED IMPORTED_TARGET libpng)
pkg_check_modules(DEFLATE REQUIRED IMPORTED_TARGET libdeflate)
pkg_check_modules(JPEG REQUIRED IMPORTED_TARGET libjpeg)
pkg_check_modules(TIFF REQUIRED IMPORTED_TARGET libtiff-4)
pkg_check_modules(GIF REQUIRED IMPORTED_TARGET libgif)
