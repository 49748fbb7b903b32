/*
 * Loads a small shared object, whose path the build passes in PLATFORM_TEST_LIB, and calls its
 * functions through pointers bound by name or by ordinal. It also covers loads that must fail and
 * the mapping from a Windows DLL name to a file in the program folder. That mapping depends on a
 * global folder override.
 */
#include "platform/dynlib.h"

#include <filesystem>

#include "platform/host_path.h"
#include "support/temp_dir.h"

using namespace platform;

#ifndef PLATFORM_TEST_LIB
#error "PLATFORM_TEST_LIB names the test shared object"
#endif

namespace {

using IntFn = int (*)();

TEST(DynLib, LoadsByAbsolutePathAndBindsByNameAndOrdinal) {
  DynLib lib;
  ASSERT_TRUE(lib.Load(PLATFORM_TEST_LIB)) << lib.Error();
  auto byName = reinterpret_cast<IntFn>(lib.Symbol("TestAnswer"));
  auto byOrdinal = reinterpret_cast<IntFn>(lib.Ordinal(7));
  ASSERT_NE(byName, nullptr);
  ASSERT_NE(byOrdinal, nullptr);
  EXPECT_EQ(byName(), 42);
  EXPECT_EQ(byOrdinal(), 7);
  EXPECT_EQ(lib.Symbol("NoSuchEntry"), nullptr);
  EXPECT_EQ(lib.Ordinal(99), nullptr);
  // Failed lookups are kept in call order, an ordinal as "ordinal_" plus its number; successful
  // ones leave no entry.
  EXPECT_EQ(lib.Missing(), (std::vector<std::string>{"NoSuchEntry", "ordinal_99"}));
  lib.Unload();
  EXPECT_FALSE(lib.Loaded());
  EXPECT_EQ(lib.Symbol("TestAnswer"), nullptr);
}

TEST(DynLib, RefusesWhatItCannotLoad) {
  TempDir dir;
  DynLib lib;
  EXPECT_FALSE(lib.Load("libm.so.6"));  // a bare name would search the loader's paths
  EXPECT_FALSE(lib.Error().empty());
  EXPECT_FALSE(lib.Load(dir / "missing.so"));
  EXPECT_FALSE(lib.Load(dir.Write("bad.so", "not an object")));
  EXPECT_FALSE(lib.Loaded());
}

TEST(DynLib, DllNameMapsToASharedObjectInTheProgramFolder) {
  TempDir dir;
  std::filesystem::copy_file(PLATFORM_TEST_LIB, dir / "tovik32a.SO");
  SetProgramDirForTests(dir.path());
  EXPECT_EQ(SharedObjectForDll("Tovik32A.DLL"), dir / "tovik32a.SO");
  // The Windows folder is dropped and case is ignored, but the answer keeps the spelling on disk.
  EXPECT_EQ(SharedObjectForDll("C:\\WINDOWS\\TOVIK32A.dll"), dir / "tovik32a.SO");
  EXPECT_EQ(SharedObjectForDll("Other.DLL"), "");
  EXPECT_EQ(SharedObjectForDll(""), "");
  DynLib lib;
  EXPECT_TRUE(lib.LoadFromProgramDir("TOVIK32A.DLL")) << lib.Error();
  EXPECT_NE(lib.Ordinal(7), nullptr);
  DynLib none;
  EXPECT_FALSE(none.LoadFromProgramDir("Other.DLL"));
  EXPECT_NE(none.Error().find("Other.DLL"), std::string::npos);
  // Clears the override so that later tests see the real program folder.
  SetProgramDirForTests("");
}

}  // namespace
