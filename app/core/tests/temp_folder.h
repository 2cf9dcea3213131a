#pragma once
// A fresh folder for one test, removed afterwards.

#include "dw/database/fixture.h"

namespace dw::shell::testing {

using database::testing::readFile;
using database::testing::TempFolder;
using database::testing::writeFile;

} // namespace dw::shell::testing
