# Helpers for the project's targets. Every layer is a static library with its sources
# listed explicitly; the plug-in, the host program and the command line are thin targets
# over them.

set(CORVELANE_WARNINGS -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor -Wconversion-null
    -Wno-missing-field-initializers)

# corvelane_expose_headers(<target> <PUBLIC|PRIVATE> <sources...>): the headers among the
# sources become visible, under their path from the project root ("intake/FileAnalysis.h"),
# through a folder of the build tree that holds links to them and nothing else. A target sees
# its own headers and those of the libraries it links, so a missing dependency fails to build.
function(corvelane_expose_headers target scope)
    set(dir ${PROJECT_BINARY_DIR}/include/${target})
    # Links left by headers that moved or went away must not keep them visible.
    file(REMOVE_RECURSE ${dir})
    file(MAKE_DIRECTORY ${dir})
    foreach(source IN LISTS ARGN)
        if(source MATCHES "\\.h$")
            get_filename_component(path ${source} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
            file(RELATIVE_PATH relative ${PROJECT_SOURCE_DIR} ${path})
            get_filename_component(folder ${relative} DIRECTORY)
            file(MAKE_DIRECTORY ${dir}/${folder})
            file(CREATE_LINK ${path} ${dir}/${relative} SYMBOLIC)
        endif()
    endforeach()
    target_include_directories(${target} ${scope} ${dir})
endfunction()

# corvelane_library(<name> SOURCES ... [DEPENDS ...] [PRIVATE_DEPENDS ...]): one layer's
# static library. Its headers are the ones listed in SOURCES; the libraries in DEPENDS are
# the ones its headers and sources use.
function(corvelane_library name)
    cmake_parse_arguments(ARG "" "" "SOURCES;DEPENDS;PRIVATE_DEPENDS" ${ARGN})
    if(NOT ARG_SOURCES)
        message(FATAL_ERROR "corvelane_library(${name}): no SOURCES")
    endif()
    if(ARG_UNPARSED_ARGUMENTS)
        message(FATAL_ERROR "corvelane_library(${name}): unknown arguments ${ARG_UNPARSED_ARGUMENTS}")
    endif()
    add_library(${name} STATIC ${ARG_SOURCES})
    corvelane_expose_headers(${name} PUBLIC ${ARG_SOURCES})
    target_compile_options(${name} PRIVATE ${CORVELANE_WARNINGS})
    target_compile_definitions(${name} PUBLIC QT_NO_KEYWORDS)
    target_link_libraries(${name} PUBLIC ${ARG_DEPENDS} PRIVATE ${ARG_PRIVATE_DEPENDS})
    set_target_properties(${name} PROPERTIES AUTOMOC ON)
endfunction()

# corvelane_test(<name> SOURCES ... DEPENDS ...): one GoogleTest executable, each test
# discovered as its own CTest case so that they run in parallel.
function(corvelane_test name)
    cmake_parse_arguments(ARG "" "" "SOURCES;DEPENDS" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    corvelane_expose_headers(${name} PRIVATE ${ARG_SOURCES})
    target_compile_options(${name} PRIVATE ${CORVELANE_WARNINGS})
    target_link_libraries(${name} PRIVATE corvelane_test_support ${ARG_DEPENDS} GTest::gtest GTest::gmock)
    set_target_properties(${name} PROPERTIES AUTOMOC ON)
    target_compile_definitions(${name} PRIVATE
        CORVELANE_SOURCE_DIR="${PROJECT_SOURCE_DIR}" CORVELANE_BINARY_DIR="${PROJECT_BINARY_DIR}")
    gtest_discover_tests(${name}
        DISCOVERY_TIMEOUT 60
        PROPERTIES ENVIRONMENT QT_QPA_PLATFORM=offscreen TIMEOUT 300)
endfunction()
