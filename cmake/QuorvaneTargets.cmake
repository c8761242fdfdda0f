# Helpers that give every Quorvane target the same flags and layout.

function(quorvane_set_warnings target)
    target_compile_options(${target} PRIVATE -Wall -Wextra -Wswitch)
    if(QUORVANE_WERROR)
        target_compile_options(${target} PRIVATE -Werror)
    endif()
endfunction()

if(QUORVANE_SANITIZE)
    add_compile_options(-fsanitize=${QUORVANE_SANITIZE} -fno-omit-frame-pointer
                        -fno-sanitize-recover=all)
    add_link_options(-fsanitize=${QUORVANE_SANITIZE})
endif()

# quorvane_add_library(<name> [FOLDERS <dirs...>] [DEPS <targets...>]
#                      [PUBLIC_DEPS <targets...>])
# Builds a static library from every .cpp of the calling folder, or of the
# sub-folders named by FOLDERS. Folders add files often and in parallel; the
# glob keeps the lists out of the merges. Includes name the folder from
# src/ ("foundation/gl/gl_renderer.h"), so src/ is the one include folder
# besides the generated headers' ("quorvane/version.h").
function(quorvane_add_library name)
    cmake_parse_arguments(ARG "" "" "FOLDERS;DEPS;PUBLIC_DEPS" ${ARGN})
    if(NOT ARG_FOLDERS)
        set(ARG_FOLDERS ".")
    endif()
    set(sources "")
    foreach(folder IN LISTS ARG_FOLDERS)
        file(GLOB found CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/${folder}/*.cpp"
                                          "${CMAKE_CURRENT_SOURCE_DIR}/${folder}/*.h")
        list(APPEND sources ${found})
    endforeach()
    add_library(${name} STATIC ${sources})
    target_include_directories(${name} PUBLIC "${PROJECT_SOURCE_DIR}/src"
                                              "${QUORVANE_GENERATED_DIR}")
    target_link_libraries(${name} PUBLIC ${ARG_PUBLIC_DEPS} PRIVATE ${ARG_DEPS})
    quorvane_set_warnings(${name})
endfunction()

# quorvane_glob_test_sources(<variable> [<folders...>])
# The .cpp files of the calling folder and of the named sub-folders, found
# again at each build so that an added or moved test file needs no edit of
# a list.
function(quorvane_glob_test_sources variable)
    set(patterns "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp")
    foreach(folder IN LISTS ARGN)
        list(APPEND patterns "${CMAKE_CURRENT_SOURCE_DIR}/${folder}/*.cpp")
    endforeach()
    file(GLOB found CONFIGURE_DEPENDS ${patterns})
    set(${variable} ${found} PARENT_SCOPE)
endfunction()

# quorvane_add_test_dir(<name> DEPS <targets...> [LABELS <labels...>]
#                       [FILTER <gtest filter>] [SUBDIRS <folders...>])
# One test executable per tests/<folder>, registered with CTest as a whole
# (or, with FILTER, as the tests the filter picks) and run from the source
# tree's data folder. Its files are compiled with the precompiled
# GoogleTest header of quorvane_test_pch in the builds that make one
# (QUORVANE_TEST_PCH, tests/CMakeLists.txt).
# The tests of a layer sit in sub-folders named as the src/ folders they
# test; SUBDIRS adds those folders' files to the same executable, since
# every executable more is another link of the layer's libraries. The
# shared fixtures stay in the top folder, which SUBDIRS puts on the include
# path so that "figure_fixture.h" is found from a sub-folder too.
function(quorvane_add_test_dir name)
    cmake_parse_arguments(ARG "" "FILTER" "DEPS;LABELS;SUBDIRS" ${ARGN})
    quorvane_glob_test_sources(sources ${ARG_SUBDIRS})
    add_executable(${name} ${sources})
    if(ARG_SUBDIRS)
        target_include_directories(${name} PRIVATE "${CMAKE_CURRENT_SOURCE_DIR}")
    endif()
    target_link_libraries(${name} PRIVATE ${ARG_DEPS} quorvane_testsupport GTest::gtest_main
                                          GTest::gmock)
    target_compile_definitions(${name} PRIVATE
        QUORVANE_TEST_SOURCE_DIR="${CMAKE_CURRENT_SOURCE_DIR}")
    quorvane_set_warnings(${name})
    if(QUORVANE_TEST_PCH)
        target_precompile_headers(${name} REUSE_FROM quorvane_test_pch)
    endif()
    set(filter "")
    if(ARG_FILTER)
        set(filter "--gtest_filter=${ARG_FILTER}")
    endif()
    add_test(NAME ${name} COMMAND ${name} --gtest_brief=1 ${filter})
    set_tests_properties(${name} PROPERTIES
        ENVIRONMENT "QT_QPA_PLATFORM=offscreen"
        LABELS "${ARG_LABELS}")
endfunction()
