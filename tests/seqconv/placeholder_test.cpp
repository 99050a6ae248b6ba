/*
 * Holds a single test that passes as soon as the program compiles, links and runs.
 */
#include <gtest/gtest.h>
TEST(SeqconvPlaceholder, Builds) { SUCCEED(); }
