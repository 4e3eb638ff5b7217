# Run by CTest (cmake -P): the cases a test program reports (--gtest_list_tests,
# through the emulator) must be the cases registered from its sources, parameter
# instances counted once per case. Arguments: PROGRAM, EMULATOR (may be empty),
# LIST_FILE (one Suite.Name a line, sorted).

execute_process(COMMAND ${EMULATOR} ${PROGRAM} --gtest_list_tests
                OUTPUT_VARIABLE output RESULT_VARIABLE result)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "${PROGRAM} --gtest_list_tests ended with ${result}")
endif()

# "Prefix/Suite.\n  Name/Param  # GetParam() = ...": suites end in a dot and
# start a line; cases are indented below them.
string(REPLACE "\r" "" output "${output}")
string(REPLACE "\n" ";" lines "${output}")
set(reported "")
set(suite "")
foreach(line IN LISTS lines)
    if(line MATCHES "^([^ ].*)\\.$")
        set(suite "${CMAKE_MATCH_1}")
        string(REGEX REPLACE "^.*/" "" suite "${suite}")  # the instantiation's prefix
    elseif(line MATCHES "^  ([^ #]+)" AND NOT suite STREQUAL "")
        string(REGEX REPLACE "/.*$" "" name "${CMAKE_MATCH_1}")  # the parameter's name
        list(APPEND reported "${suite}.${name}")
    endif()
endforeach()
list(REMOVE_DUPLICATES reported)
list(SORT reported)

file(STRINGS ${LIST_FILE} listed)
set(missing ${reported})
list(REMOVE_ITEM missing ${listed})
set(extra ${listed})
list(REMOVE_ITEM extra ${reported})
list(LENGTH reported count)
if(missing OR extra)
    message(FATAL_ERROR "registered cases differ from the program's:\n"
                        "  run by the program but not registered: ${missing}\n"
                        "  registered but not in the program: ${extra}")
endif()
message(STATUS "${count} test cases, each registered by name")
