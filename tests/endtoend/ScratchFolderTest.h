// A scratch folder per test, removed afterwards.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

class ScratchFolderTest : public ::testing::Test {
protected:
  void SetUp() override {
    char name[] = "/tmp/endtoend_XXXXXX";
    Dir = mkdtemp(name);
  }
  void TearDown() override { std::filesystem::remove_all(Dir); }

  std::filesystem::path Dir;
};
