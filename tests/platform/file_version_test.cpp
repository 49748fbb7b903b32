#include <cstdint>
#include <vector>

#include "platform/utility.h"
#include "support/temp_dir.h"

namespace {

// A minimal PE image: DOS header, PE header with one ".rsrc" section, a
// resource tree (type 16 / id 1 / language 0x409) and a VS_VERSIONINFO whose
// fixed part carries the version.
class PeBuilder {
public:
  bool pe32Plus = false;
  uint32_t versionMs = (1u << 16) | 2, versionLs = (3u << 16) | 4;
  uint32_t resourceType = 16;
  uint32_t signature = 0xFEEF04BD;

  std::vector<unsigned char> Build() const {
    std::vector<unsigned char> f(0x400, 0);
    Put16(f, 0, 0x5A4D);     // "MZ"
    Put32(f, 0x3C, 0x40);    // PE header offset
    Put32(f, 0x40, 0x4550);  // "PE\0\0"
    const size_t coff = 0x44;
    const uint16_t optionalSize = pe32Plus ? 0xF0 : 0xE0;
    Put16(f, coff + 0, pe32Plus ? 0x8664 : 0x14C);
    Put16(f, coff + 2, 1);  // one section
    Put16(f, coff + 16, optionalSize);
    const size_t opt = coff + 20;
    Put16(f, opt, pe32Plus ? 0x20B : 0x10B);
    const size_t countAt = opt + (pe32Plus ? 108 : 92), dirs = opt + (pe32Plus ? 112 : 96);
    Put32(f, countAt, 16);
    const uint32_t rva = 0x1000, raw = 0x200;
    Put32(f, dirs + 2 * 8, rva);  // resource directory
    Put32(f, dirs + 2 * 8 + 4, 0x200);
    const size_t sec = opt + optionalSize;
    std::copy_n(".rsrc", 5, f.begin() + long(sec));
    Put32(f, sec + 8, 0x200);   // virtual size
    Put32(f, sec + 12, rva);
    Put32(f, sec + 16, 0x200);  // raw size
    Put32(f, sec + 20, raw);

    // Resource tree at raw offset 0x200 (rva 0x1000); offsets relative to it.
    auto dir = [&](size_t at, uint32_t id, uint32_t target) {
      Put16(f, raw + at + 14, 1);  // one id entry
      Put32(f, raw + at + 16, id);
      Put32(f, raw + at + 20, target);
    };
    dir(0x00, resourceType, 0x80000000u | 0x18);
    dir(0x18, 1, 0x80000000u | 0x30);
    dir(0x30, 0x409, 0x48);  // leaf: data entry at 0x48
    const uint32_t dataAt = 0x58;
    Put32(f, raw + 0x48, rva + dataAt);
    Put32(f, raw + 0x48 + 4, 92);

    const size_t vi = raw + dataAt;
    Put16(f, vi + 0, 92);
    Put16(f, vi + 2, 52);
    const char key[] = "VS_VERSION_INFO";
    for (size_t i = 0; i < sizeof key; ++i) Put16(f, vi + 6 + i * 2, uint8_t(key[i]));
    Put32(f, vi + 40, signature);
    Put32(f, vi + 44, 0x10000);
    Put32(f, vi + 48, versionMs);
    Put32(f, vi + 52, versionLs);
    return f;
  }

private:
  static void Put16(std::vector<unsigned char> &f, size_t at, uint32_t v) {
    f[at] = uint8_t(v);
    f[at + 1] = uint8_t(v >> 8);
  }
  static void Put32(std::vector<unsigned char> &f, size_t at, uint32_t v) {
    Put16(f, at, v & 0xFFFF);
    Put16(f, at + 2, v >> 16);
  }
};

std::string Save(const TempDir &dir, const std::string &name, const std::vector<unsigned char> &bytes) {
  return dir.Write(name, std::string(bytes.begin(), bytes.end()));
}

TEST(FileVersion, ReadsTheVersionResource) {
  TempDir dir;
  PeBuilder pe;
  EXPECT_EQ(util::GetFileVersion(Save(dir, "a.exe", pe.Build())), "1.2.3.4");
  pe.pe32Plus = true;
  pe.versionMs = (10u << 16) | 65535;
  pe.versionLs = 0;
  EXPECT_EQ(util::GetFileVersion(Save(dir, "b.dll", pe.Build())), "10.65535.0.0");
  // Host paths work as everywhere.
  EXPECT_EQ(util::GetFileVersion(dir.path() + "\\B.DLL"), "10.65535.0.0");
}

TEST(FileVersion, EmptyWhenThereIsNone) {
  TempDir dir;
  PeBuilder noVersion;
  noVersion.resourceType = 3;  // icons only
  PeBuilder badSignature;
  badSignature.signature = 0x12345678;
  std::filesystem::create_directory(dir / "folder.exe");
  const std::string cases[] = {
      dir / "missing.exe",
      dir.Write("text.exe", "just some text that is not an executable"),
      dir.Write("empty.exe", ""),
      dir.Write("mz.exe", "MZ"),
      Save(dir, "noversion.exe", noVersion.Build()),
      Save(dir, "badsig.exe", badSignature.Build()),
      dir / "folder.exe",
      "",
  };
  for (const auto &path : cases) {
    SCOPED_TRACE(path);
    EXPECT_EQ(util::GetFileVersion(path), "");
  }
}

// Every cut and every damaged byte gives either the true version or "" (and,
// under the sanitizers, no read outside the file).
TEST(FileVersion, DamagedImagesNeverGiveGarbage) {
  TempDir dir;
  const auto good = PeBuilder().Build();
  const std::string path = dir / "d.exe";
  for (size_t cut = 0; cut < good.size(); cut += 7) {
    const std::string v = util::GetFileVersion(Save(dir, "d.exe", {good.begin(), good.begin() + long(cut)}));
    EXPECT_TRUE(v.empty() || v == "1.2.3.4") << "cut at " << cut << ": " << v;
  }
  for (size_t at = 0; at < 0x2C0; ++at) {
    for (unsigned char value : {0x00, 0x7F, 0xFF}) {
      auto damaged = good;
      damaged[at] = value;
      const std::string v = util::GetFileVersion(Save(dir, "d.exe", damaged));
      // A changed version word may change the version, but never into non-numbers.
      EXPECT_EQ(v.find_first_not_of("0123456789."), std::string::npos) << "byte " << at;
      if (at < 0x288 || at >= 0x290) {
        EXPECT_TRUE(v.empty() || v == "1.2.3.4") << "byte " << at << ": " << v;
      }
    }
  }
}

}  // namespace
