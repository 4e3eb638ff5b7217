# Native build: core, the checker program, and (with GoogleTest) the in-memory
# platform, unit and contract tests. A vendor's pipeline that wants only
# orvik-check needs no test framework:
#   cmake -S . -B build -DCMAKE_BUILD_TYPE=Release && cmake --build build --target orvik-check
find_package(GTest)
option(ORVIK_TESTS "Build the native tests (needs GoogleTest)" ${GTest_FOUND})
if(ORVIK_TESTS AND NOT GTest_FOUND)
    message(FATAL_ERROR "ORVIK_TESTS needs GoogleTest; configure with -DORVIK_TESTS=OFF to build orvik-check alone")
endif()

if(ORVIK_SANITIZE)
    set(ORVIK_SAN_FLAGS -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
    foreach(layer IN LISTS ORVIK_CORE_LIBRARIES)
        target_compile_options(${layer} PRIVATE ${ORVIK_SAN_FLAGS})
    endforeach()
    target_link_options(orvik_core INTERFACE ${ORVIK_SAN_FLAGS})
    target_compile_options(orvik_remover PRIVATE ${ORVIK_SAN_FLAGS})
endif()

# orvik-check: the distribution checker for a vendor's build pipeline (the same
# core as "Setup.exe /CHECK", files read through std::filesystem).
file(GLOB ORVIK_CHECK_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tools/orvik-check/*.cpp)
add_executable(orvik-check ${ORVIK_CHECK_SOURCES})
target_link_libraries(orvik-check PRIVATE orvik_core)
target_compile_options(orvik-check PRIVATE ${ORVIK_WARNINGS} ${ORVIK_SAN_FLAGS})

if(ORVIK_TESTS)
include(GoogleTest)

# The sample distribution passes with no error, and the program's exit code says so.
add_test(NAME native.orvik_check_sample
         COMMAND bash ${CMAKE_SOURCE_DIR}/tests/tools/check-sample.sh $<TARGET_FILE:orvik-check>
                 ${CMAKE_CURRENT_BINARY_DIR}/check-sample)
# ... and it builds without GoogleTest, by the command the docs give.
add_test(NAME native.orvik_check_builds_without_gtest
         COMMAND bash ${CMAKE_SOURCE_DIR}/tests/tools/build-checker-alone.sh ${CMAKE_SOURCE_DIR}
                 ${CMAKE_CURRENT_BINARY_DIR}/checker-alone)

file(GLOB ORVIK_FAKE_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/support/*.cpp)
add_library(orvik_fake STATIC ${ORVIK_FAKE_SOURCES})
target_include_directories(orvik_fake PUBLIC ${CMAKE_SOURCE_DIR}/tests)
target_link_libraries(orvik_fake PUBLIC orvik_core)
target_compile_options(orvik_fake PRIVATE ${ORVIK_WARNINGS} ${ORVIK_SAN_FLAGS})

file(GLOB ORVIK_UNIT_SOURCES CONFIGURE_DEPENDS
    ${CMAKE_SOURCE_DIR}/tests/unit/*.cpp
    ${CMAKE_SOURCE_DIR}/tests/contract/*.cpp
    ${CMAKE_SOURCE_DIR}/tests/contract/native/*.cpp)
add_executable(orvik_unit_tests ${ORVIK_UNIT_SOURCES})
target_link_libraries(orvik_unit_tests PRIVATE orvik_fake orvik_remover GTest::gtest GTest::gtest_main)
target_compile_options(orvik_unit_tests PRIVATE ${ORVIK_WARNINGS} ${ORVIK_SAN_FLAGS})
# The vendor docs quote tables the code owns; the tests hold them to it.
target_compile_definitions(orvik_unit_tests PRIVATE ORVIK_DOCS_DIR="${CMAKE_SOURCE_DIR}/docs")
gtest_discover_tests(orvik_unit_tests TEST_PREFIX "native." DISCOVERY_TIMEOUT 60)
else()
    message(STATUS "Native tests off (ORVIK_TESTS): orvik-check and the core only")
endif()

# The libFuzzer build of the readers of outside input (clang; see scripts/fuzz.sh).
option(ORVIK_FUZZ "Build the fuzz targets instead of the tests' usual flags" OFF)
if(ORVIK_FUZZ)
    include(${CMAKE_SOURCE_DIR}/cmake/Fuzz.cmake)
endif()

