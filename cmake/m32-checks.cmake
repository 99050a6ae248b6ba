# Included after project() in the 32-bit build (scripts/test-m32.sh): a test that
# the build is one, so that the rest of its tests check 32-bit arithmetic, and
# entries too large for a 32-bit address space to hold copied raw.
enable_testing()
add_executable(word_size_test ${PROJECT_SOURCE_DIR}/tests/m32/WordSizeTest.cpp)
add_test(NAME M32.SizeTPointersAndLongAre32Bits COMMAND word_size_test)

find_package(GTest REQUIRED)
add_executable(huge_entry_tests ${PROJECT_SOURCE_DIR}/tests/m32/HugeEntryTest.cpp)
target_link_libraries(huge_entry_tests PRIVATE test_support GTest::gtest_main)
add_test(NAME M32.HugeEntriesAreCopiedRaw COMMAND huge_entry_tests)
