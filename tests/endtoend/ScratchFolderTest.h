// A scratch folder per test, removed afterwards.
#pragma once

#include "ScratchFolder.h"

class ScratchFolderTest : public ::testing::Test {
protected:
  const pardel::test::TScratchFolder Scratch{"endtoend_"};
  const std::filesystem::path Dir = Scratch.Path();
};
