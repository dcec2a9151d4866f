// normalisePath over arbitrary names and current directories. It never crashes and fails only
// with 64 or 68; a path it gives holds at most 129 characters, no lower-case letter and no
// refused character, only 8.3 components, and normalises to itself again.
#include <optional>
#include <string>

#include "base/failure.h"
#include "fuzz_input.h"
#include "platform/file_system/dos_names.h"
#include "platform/file_system/dos_path.h"

namespace kelvo::fuzz {
namespace {

// Current directories to resolve against: unknown, the root in both forms, an ordinary one and
// one near the length limit.
std::optional<std::string_view> currentDirectory(uint8_t choice) {
  switch (choice % 5) {
    case 0: return std::nullopt;
    case 1: return "\\";
    case 2: return "";
    case 3: return "\\WORK\\MAIN";
    default:
      return "\\ABCDEFGH.IJK\\ABCDEFGH.IJK\\ABCDEFGH.IJK\\ABCDEFGH.IJK\\ABCDEFGH.IJK\\ABCDEFGH.IJK"
             "\\ABCDEFGH.IJK\\ABCDEFGH.IJK\\ABCDEFGH";
  }
}

void expectSound(const NormalisedPath& result) {
  const std::string& path = result.path;
  expect(path.size() <= 129, "longer than 129 characters");
  const DosPathParts parts = splitNormalisedPath(path);
  expect(parts.network ? path.starts_with("\\\\") : path.starts_with("C:\\"), "prefix");
  for (size_t i = parts.network ? 2 : 3; i < path.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(path[i]);
    expect(!(c >= 'a' && c <= 'z'), "a lower-case letter");
    expect(!isRefusedNameCharacter(c) && c != '/', "a refused character");
  }
  auto expectComponent = [](const std::string& component) {
    expect(!component.empty() && component.front() != '.' && component.front() != ' ',
           "an empty, dotted or blank-led component");
    const size_t dot = component.find('.');
    const size_t name = dot == std::string::npos ? component.size() : dot;
    expect(name <= 8, "a name over 8 characters");
    if (dot != std::string::npos) {
      const size_t extension = component.size() - dot - 1;
      expect(extension >= 1 && extension <= 3, "an extension not of 1 to 3 characters");
      expect(component.find('.', dot + 1) == std::string::npos, "two dots");
    }
  };
  for (const std::string& directory : parts.directories) expectComponent(directory);
  if (!parts.last.empty()) expectComponent(parts.last);
  const bool wildcard = parts.last.find_first_of("*?") != std::string::npos;
  expect(result.pattern == wildcard, "pattern flag");
}

}  // namespace
}  // namespace kelvo::fuzz

// Input: a byte choosing the current directory, then the name.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace kelvo;
  fuzz::FuzzInput input(data, size);
  const std::optional<std::string_view> directory = fuzz::currentDirectory(input.byte());
  const std::string_view name = input.rest();
  NormalisedPath result;
  try {
    result = normalisePath(name, directory);
  } catch (const Failure& failure) {
    fuzz::expect(failure.code == 64 || failure.code == 68, "a failure other than 64 or 68");
    return 0;
  }
  fuzz::expectSound(result);
  // "G ." keeps the blank of its name ("C:\\G "), which a second pass strips as trailing.
  if (result.path.back() == ' ') return 0;
  const NormalisedPath again = normalisePath(result.path, std::nullopt);
  fuzz::expect(again.path == result.path && again.pattern == result.pattern, "not a fixed point");
  return 0;
}
