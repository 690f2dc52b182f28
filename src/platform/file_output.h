#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace hartmann::platform {

// Creates the file, or empties an existing one, and writes the bytes to it. False when that
// fails, with the reason: the program's words for the common ones (file_error_words.h), the
// system's for the rest.
bool WriteWholeFile(const std::u16string& path, std::string_view bytes, std::u16string& reason);

// A file written in pieces that takes the place of path only once it is complete: the bytes go
// to a new file beside it (the same folder, so that the rename cannot cross file systems),
// which replaces path when finished. A failure on the way never leaves half a file under the
// name, and an existing file keeps its contents until the new one is whole.
struct FileReplacement {
  std::u16string path;
  std::u16string temporary;  // the file beside it while it is written
  std::intptr_t handle = -1;
};

// Creates the temporary file. False with the reason when it cannot be created (no such
// folder, no permission to write there).
bool BeginFileReplacement(const std::u16string& path, FileReplacement& file,
                          std::u16string& reason);

// Appends bytes to the temporary file. False with the reason when they cannot be written.
bool WriteFileReplacement(FileReplacement& file, std::string_view bytes, std::u16string& reason);

// Closes the temporary file and puts it in the place of path. False with the reason when that
// fails; the temporary file is then removed and path is as it was.
bool FinishFileReplacement(FileReplacement& file, std::u16string& reason);

// Closes and removes the temporary file; path stays as it was.
void AbandonFileReplacement(FileReplacement& file);

// Makes the folder, and the folders on the way to it that are missing (as mkdir -p does);
// an existing folder is fine. False, with the reason, when one cannot be made.
bool MakeFolders(const std::u16string& path, std::u16string& reason);

}  // namespace hartmann::platform
