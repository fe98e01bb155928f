// The text of one profile file, with lookups and edits that leave every line they do not
// touch exactly as it was: spacing, comments, line endings, stray bytes. The text is kept
// as one string and scanned line by line, so a file of a million short lines costs about
// its own size, not a record per line.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace plat::profile {

// Upper-cases one Windows-1252 byte: ASCII letters and the accented letters of that set.
unsigned char FoldAnsi(unsigned char c);
// Names (sections, keys) compare without regard to letter case and to surrounding blanks.
bool NamesEqual(std::string_view a, std::string_view b);

class ProfileFile {
public:
    explicit ProfileFile(std::string text);

    // The value of the key in the first section of that name, blanks trimmed, cut at a
    // zero byte. Keys before any section belong to none and are never found.
    std::optional<std::string> Find(std::string_view section, std::string_view key) const;

    // Replaces the value of the key where Find sees it, keeping the key's spelling, or adds
    // the key at the end of the section's keys, or the section at the end of the file.
    // Returns false, changing nothing, for a name or value that would not read back the
    // same (a line break anywhere, "=" in a key, "]" in a section name, an empty name).
    bool Set(std::string_view section, std::string_view key, std::string_view value);
    // Removes every line of the key in the section that Find looks in.
    void RemoveKey(std::string_view section, std::string_view key);
    // Removes every section of that name with its keys, so that no duplicate shows up.
    void RemoveSection(std::string_view section);

    const std::string& Text() const { return text_; }

private:
    // One line as offsets into text_: [begin, contentEnd) without its line ending,
    // [contentEnd, end) the ending ("\n", "\r\n", or "" / "\r" for a last line).
    struct Line {
        size_t begin;
        size_t contentEnd;
        size_t end;
    };
    struct Range {
        size_t header;  // offset of the header line
        size_t end;     // offset one past the section's last line
    };

    Line LineAt(size_t begin) const;
    std::string_view Content(const Line& line) const;
    std::optional<Range> SectionFrom(size_t from, std::string_view section) const;
    std::optional<Line> KeyLine(const Range& range, std::string_view key) const;
    size_t ContentEnd(const Range& range) const;
    void EndLastLine();

    std::string text_;
    std::string eol_ = "\n";  // the file's own style, used for every line this adds
};

}  // namespace plat::profile
