#pragma once
// Scratch folders, files, links and registry entries for the tests of the Windows backends,
// made through the wide functions (wine runs them as Windows does).

#include <windows.h>

#include <string>
#include <string_view>
#include <vector>

namespace mavu::platform::win::test {

/// A new empty folder below the temporary folder, removed with everything in it when the
/// object goes. path() is absolute and without "\\?\".
class ScratchFolder {
  public:
    explicit ScratchFolder(std::wstring_view name);
    ~ScratchFolder();
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;
    const std::wstring& path() const { return m_path; }
    /// path() joined with a relative path written with "\".
    std::wstring operator/(std::wstring_view relative) const;

  private:
    std::wstring m_path;
};

/// Makes the folder and the missing folders above it ("\\?\" is added, so any length works).
void make_folders(const std::wstring& path);
/// Writes the bytes to the file, replacing it; the folder must exist.
void write_file(const std::wstring& path, std::string_view bytes);
/// The whole file; empty when it cannot be read.
std::string read_file(const std::wstring& path);
/// Removes the folder and everything in it, links removed and never followed.
void remove_tree(const std::wstring& path);

/// Whether the program runs under wine.
bool under_wine();

/// Makes link a symbolic link to the folder (or file) target. Under wine it is a Unix link
/// (which wine shows as a reparse point; its own CreateSymbolicLinkW makes nothing), on Windows
/// a symbolic link. False when the system does not let this process make one.
bool make_folder_link(const std::wstring& link, const std::wstring& target);
bool make_file_link(const std::wstring& link, const std::wstring& target);

/// A drive letter of its own for a folder while the object lives (wine: a link in the prefix's
/// dosdevices folder; Windows: DefineDosDeviceW). letter() is empty when none could be given.
class ScopedDrive {
  public:
    explicit ScopedDrive(const std::wstring& folder);
    ~ScopedDrive();
    ScopedDrive(const ScopedDrive&) = delete;
    ScopedDrive& operator=(const ScopedDrive&) = delete;
    const std::wstring& letter() const { return m_letter; }  ///< "M:"

  private:
    std::wstring m_folder;
    std::wstring m_letter;
    std::string m_unix_link;
};

/// The program file of this test.
std::wstring own_program();
/// A program built beside this test ("mavu_argv_echo.exe").
std::wstring program_beside(std::wstring_view name);

/// Sets a string value below root, making the key; the old value (or its absence) is put back,
/// and keys made are removed, when the object goes.
class RegistryValue {
  public:
    RegistryValue(HKEY root, std::wstring key, std::wstring name, std::wstring value);
    ~RegistryValue();
    RegistryValue(const RegistryValue&) = delete;
    RegistryValue& operator=(const RegistryValue&) = delete;

  private:
    HKEY m_root;
    std::wstring m_key;
    std::wstring m_name;
    bool m_had_value = false;
    std::wstring m_old;
    std::vector<std::wstring> m_made;  // keys that did not exist, deepest last
};

/// Sets an environment variable for this process and the programs it starts; puts the old
/// value back when the object goes.
class ScopedVariable {
  public:
    ScopedVariable(std::wstring name, const std::wstring& value);
    ~ScopedVariable();
    ScopedVariable(const ScopedVariable&) = delete;
    ScopedVariable& operator=(const ScopedVariable&) = delete;

  private:
    std::wstring m_name;
    bool m_had = false;
    std::wstring m_old;
};

}  // namespace mavu::platform::win::test
