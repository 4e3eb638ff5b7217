# Registers each GoogleTest case of a test program with CTest by name, as
# gtest_discover_tests does for the native tests. The Windows test program runs
# only under Wine, which neither the build nor every CTest start has at hand, so
# the cases are listed from the sources when CMake configures; a companion test
# holds that list to the program's own --gtest_list_tests, so a case the listing
# missed cannot go unrun unnoticed.
#
# TEST and TEST_F cases become one CTest test each ("<prefix>Suite.Name"); a
# TEST_P case becomes one CTest test that runs all of its parameter instances
# ("<prefix>Suite.Name/*").

set(ORVIK_LISTED_TESTS_SCRIPT ${CMAKE_CURRENT_LIST_DIR}/CheckListedTests.cmake)

function(orvik_add_listed_tests target prefix)
    cmake_parse_arguments(ARG "" "TIMEOUT;LIST_FILE" "SOURCES;PROPERTIES" ${ARGN})
    set(listed "")
    foreach(source IN LISTS ARG_SOURCES)
        # A case added or renamed must be seen by the next build.
        set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${source})
        file(READ ${source} text)
        # Comments could hold a case's spelling; they name no case.
        string(REGEX REPLACE "/\\*([^*]|\\*+[^*/])*\\*+/" "" text "${text}")
        string(REGEX REPLACE "//[^\n]*" "" text "${text}")
        string(REGEX MATCHALL "(^|[\n \t])TEST(_F|_P)?[ \t\r\n]*\\([ \t\r\n]*[A-Za-z_0-9]+[ \t\r\n]*,[ \t\r\n]*[A-Za-z_0-9]+[ \t\r\n]*\\)"
               cases "${text}")
        foreach(case IN LISTS cases)
            string(REGEX REPLACE "[ \t\r\n]" "" case "${case}")
            string(REGEX MATCH "^TEST(_F|_P)?\\(([A-Za-z_0-9]+),([A-Za-z_0-9]+)\\)$" matched "${case}")
            set(kind "${CMAKE_MATCH_1}")
            set(name "${CMAKE_MATCH_2}.${CMAKE_MATCH_3}")
            if(kind STREQUAL "_P")
                set(filter "*/${name}/*")
                set(test_name "${prefix}${name}/*")
            else()
                set(filter "${name}")
                set(test_name "${prefix}${name}")
            endif()
            if(name IN_LIST listed)
                message(FATAL_ERROR "${source}: the test case ${name} is listed twice")
            endif()
            list(APPEND listed ${name})
            add_test(NAME ${test_name} COMMAND ${target} --gtest_filter=${filter})
            if(CMAKE_MATCH_3 MATCHES "^DISABLED_")
                set_tests_properties(${test_name} PROPERTIES DISABLED TRUE)
            endif()
            if(ARG_PROPERTIES)
                set_tests_properties(${test_name} PROPERTIES ${ARG_PROPERTIES})
            endif()
        endforeach()
    endforeach()
    list(LENGTH listed count)
    if(count EQUAL 0)
        message(FATAL_ERROR "no test cases found in the sources of ${target}")
    endif()

    # The listing, and the test that holds the program to it.
    list(SORT listed)
    string(REPLACE ";" "\n" lines "${listed}")
    file(WRITE ${ARG_LIST_FILE} "${lines}\n")
    add_test(NAME ${prefix}${target}.every_case_listed
             COMMAND ${CMAKE_COMMAND} -DPROGRAM=$<TARGET_FILE:${target}> "-DEMULATOR=${CMAKE_CROSSCOMPILING_EMULATOR}"
                     -DLIST_FILE=${ARG_LIST_FILE} -P ${ORVIK_LISTED_TESTS_SCRIPT})
    if(ARG_PROPERTIES)
        set_tests_properties(${prefix}${target}.every_case_listed PROPERTIES ${ARG_PROPERTIES})
    endif()
endfunction()
