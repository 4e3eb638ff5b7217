# libFuzzer targets: one per reader of outside input (fuzz/*.cpp).
#
# A separate clang build, normally from the native part:
#   cmake -S . -B build/fuzz -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_C_COMPILER=clang -DORVIK_FUZZ=ON
# The core (and the in-memory platform some targets drive) is compiled with
# coverage hooks and both sanitizers; each target links libFuzzer's main.
# The unit tests of the same build then run under both sanitizers as well.
# scripts/fuzz.sh builds and runs the targets.
#
# Also usable as CMAKE_PROJECT_INCLUDE (before the core is declared): it then
# defers itself to the end of the top-level directory.

get_property(_orvik_fuzz_done GLOBAL PROPERTY ORVIK_FUZZ_DEFINED)
if(_orvik_fuzz_done)
    return()
endif()
if(NOT TARGET orvik_core)
    # A deferred call expands its arguments late: spell the path out now.
    cmake_language(EVAL CODE "cmake_language(DEFER DIRECTORY \"${CMAKE_SOURCE_DIR}\" CALL include \"${CMAKE_CURRENT_LIST_FILE}\")")
    return()
endif()
set_property(GLOBAL PROPERTY ORVIK_FUZZ_DEFINED TRUE)

if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(FATAL_ERROR "The fuzz build needs clang: configure with -DCMAKE_CXX_COMPILER=clang++")
endif()

# -O1 as libFuzzer advises: a Debug build keeps its assertions, runs several times faster.
set(ORVIK_FUZZ_SAN_FLAGS -fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer -g -O1)
set(ORVIK_FUZZ_CORE_FLAGS -fsanitize=fuzzer-no-link ${ORVIK_FUZZ_SAN_FLAGS})
# The shared warning list may name options only GCC knows.
list(APPEND ORVIK_FUZZ_SAN_FLAGS -Wno-unknown-warning-option)
list(APPEND ORVIK_FUZZ_CORE_FLAGS -Wno-unknown-warning-option)

foreach(layer IN LISTS ORVIK_CORE_LIBRARIES)
    target_compile_options(${layer} PRIVATE ${ORVIK_FUZZ_CORE_FLAGS})
endforeach()
target_link_options(orvik_core INTERFACE -fsanitize=address,undefined)
if(TARGET orvik_fake)
    target_compile_options(orvik_fake PRIVATE ${ORVIK_FUZZ_CORE_FLAGS})
endif()
if(TARGET orvik_unit_tests)
    target_compile_options(orvik_unit_tests PRIVATE ${ORVIK_FUZZ_SAN_FLAGS})
endif()

# Targets over the removal's list and line editors exist once those are built.
set(ORVIK_FUZZ_HAVE_REMOVAL OFF)
if(EXISTS ${CMAKE_SOURCE_DIR}/src/steps/Removal.cpp)
    set(ORVIK_FUZZ_HAVE_REMOVAL ON)
endif()

file(GLOB ORVIK_FUZZ_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/fuzz/*_fuzz.cpp)
set(ORVIK_FUZZ_TARGETS "")
foreach(source ${ORVIK_FUZZ_SOURCES})
    get_filename_component(name ${source} NAME_WE)
    string(REGEX REPLACE "_fuzz$" "" name ${name})
    if(name STREQUAL "palette_list" AND NOT ORVIK_FUZZ_HAVE_REMOVAL)
        continue()
    endif()
    add_executable(fuzz_${name} ${source})
    target_include_directories(fuzz_${name} PRIVATE ${CMAKE_SOURCE_DIR}/fuzz ${CMAKE_SOURCE_DIR}/tests)
    target_compile_options(fuzz_${name} PRIVATE ${ORVIK_WARNINGS} -fsanitize=fuzzer ${ORVIK_FUZZ_SAN_FLAGS})
    target_link_options(fuzz_${name} PRIVATE -fsanitize=fuzzer ${ORVIK_FUZZ_SAN_FLAGS})
    if(ORVIK_FUZZ_HAVE_REMOVAL)
        target_compile_definitions(fuzz_${name} PRIVATE ORVIK_FUZZ_HAVE_REMOVAL=1)
    endif()
    if(TARGET orvik_fake)
        target_link_libraries(fuzz_${name} PRIVATE orvik_fake)
    else()
        target_link_libraries(fuzz_${name} PRIVATE orvik_core)
    endif()
    list(APPEND ORVIK_FUZZ_TARGETS fuzz_${name})
endforeach()

add_custom_target(orvik_fuzz_all DEPENDS ${ORVIK_FUZZ_TARGETS})
# The list scripts/fuzz.sh runs.
file(GENERATE OUTPUT ${CMAKE_BINARY_DIR}/fuzz-targets.txt CONTENT "$<JOIN:${ORVIK_FUZZ_TARGETS},\n>\n")
