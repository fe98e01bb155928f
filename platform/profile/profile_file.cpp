// Parsing and editing of profile text. A file may come from any program, so every line
// that is not a recognisable section header or key is carried along untouched.
#include "platform/profile/profile_file.h"

namespace plat::profile {
namespace {

constexpr std::string_view kBlanks = " \t\r\v\f";

std::string_view Trim(std::string_view s) {
    size_t first = s.find_first_not_of(kBlanks);
    if (first == std::string_view::npos) return {};
    size_t last = s.find_last_not_of(kBlanks);
    return s.substr(first, last - first + 1);
}

enum class Kind { Blank, Comment, Section, Key, Other };

struct Parsed {
    Kind kind = Kind::Other;
    std::string_view name;
    std::string_view value;
};

Parsed Classify(std::string_view content) {
    std::string_view t = Trim(content);
    if (t.empty()) return {Kind::Blank, {}, {}};
    if (t.front() == ';') return {Kind::Comment, {}, {}};
    if (t.front() == '[') {
        // A header without its "]" still opens a section, so the keys under it do not
        // leak into the section before.
        std::string_view inner = t.substr(1);
        return {Kind::Section, Trim(inner.substr(0, inner.find(']'))), {}};
    }
    size_t eq = t.find('=');
    if (eq == std::string_view::npos) return {};
    std::string_view name = Trim(t.substr(0, eq));
    if (name.empty()) return {};
    std::string_view value = t.substr(eq + 1);
    // Callers receive zero-terminated text, which would end at the first zero byte anyway.
    value = Trim(value.substr(0, value.find('\0')));
    return {Kind::Key, name, value};
}

bool HasLineBreak(std::string_view s) {
    return s.find_first_of("\r\n") != std::string_view::npos;
}

}  // namespace

unsigned char FoldAnsi(unsigned char c) {
    if (c >= 'a' && c <= 'z') return static_cast<unsigned char>(c - 0x20);
    if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return static_cast<unsigned char>(c - 0x20);
    switch (c) {
        case 0x9A:
            return 0x8A;  // s with caron
        case 0x9C:
            return 0x8C;  // oe ligature
        case 0x9E:
            return 0x8E;  // z with caron
        case 0xFF:
            return 0x9F;  // y with diaeresis
        default:
            return c;
    }
}

bool NamesEqual(std::string_view a, std::string_view b) {
    a = Trim(a);
    b = Trim(b);
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (FoldAnsi(static_cast<unsigned char>(a[i])) != FoldAnsi(static_cast<unsigned char>(b[i])))
            return false;
    }
    return true;
}

ProfileFile::ProfileFile(std::string_view text) {
    bool styleKnown = false;
    while (!text.empty()) {
        size_t nl = text.find('\n');
        Line line;
        if (nl == std::string_view::npos) {
            line.content = std::string(text);
            text = {};
        } else {
            line.content = std::string(text.substr(0, nl));
            line.eol.assign(1, '\n');
            text.remove_prefix(nl + 1);
        }
        if (!line.content.empty() && line.content.back() == '\r') {
            line.content.pop_back();
            line.eol = line.eol.empty() ? "\r" : "\r\n";
        }
        if (!styleKnown && !line.eol.empty() && line.eol != "\r") {
            eol_ = line.eol;
            styleKnown = true;
        }
        lines_.push_back(std::move(line));
    }
}

std::optional<ProfileFile::Range> ProfileFile::FirstSection(std::string_view section) const {
    for (size_t i = 0; i < lines_.size(); ++i) {
        Parsed p = Classify(lines_[i].content);
        if (p.kind != Kind::Section || !NamesEqual(p.name, section)) continue;
        size_t end = i + 1;
        while (end < lines_.size() && Classify(lines_[end].content).kind != Kind::Section) ++end;
        return Range{i, end};
    }
    return std::nullopt;
}

std::optional<size_t> ProfileFile::KeyLine(const Range& range, std::string_view key) const {
    for (size_t i = range.header + 1; i < range.end; ++i) {
        Parsed p = Classify(lines_[i].content);
        if (p.kind == Kind::Key && NamesEqual(p.name, key)) return i;
    }
    return std::nullopt;
}

size_t ProfileFile::ContentEnd(const Range& range) const {
    // Blank lines and comments after a section's last key usually introduce the next
    // section, so new keys go before them and a removed section leaves them in place.
    size_t end = range.header + 1;
    for (size_t i = range.header + 1; i < range.end; ++i) {
        Kind kind = Classify(lines_[i].content).kind;
        if (kind == Kind::Key || kind == Kind::Other) end = i + 1;
    }
    return end;
}

std::optional<std::string> ProfileFile::Find(std::string_view section, std::string_view key) const {
    std::optional<Range> range = FirstSection(section);
    if (!range) return std::nullopt;
    std::optional<size_t> line = KeyLine(*range, key);
    if (!line) return std::nullopt;
    return std::string(Classify(lines_[*line].content).value);
}

void ProfileFile::EndLastLine() {
    if (lines_.empty()) return;
    Line& last = lines_.back();
    if (last.eol != "\n" && last.eol != "\r\n") last.eol = eol_;
}

bool ProfileFile::Set(std::string_view section, std::string_view key, std::string_view value) {
    std::string_view sectionName = Trim(section);
    std::string_view keyName = Trim(key);
    if (sectionName.empty() || HasLineBreak(sectionName) || sectionName.find(']') != std::string_view::npos)
        return false;
    if (keyName.empty() || HasLineBreak(keyName) || keyName.find('=') != std::string_view::npos ||
        keyName.front() == ';' || keyName.front() == '[')
        return false;
    if (HasLineBreak(value)) return false;

    std::string keyLine = std::string(keyName) + "=" + std::string(value);
    std::optional<Range> range = FirstSection(sectionName);
    if (!range) {
        EndLastLine();
        if (!lines_.empty() && Classify(lines_.back().content).kind != Kind::Blank)
            lines_.push_back({"", eol_});
        std::string header(1, '[');
        header.append(sectionName).push_back(']');
        lines_.push_back({std::move(header), eol_});
        lines_.push_back({std::move(keyLine), eol_});
        return true;
    }
    if (std::optional<size_t> line = KeyLine(*range, keyName)) {
        // Only the value changes: the key's spelling and the spacing around "=" stay.
        std::string& content = lines_[*line].content;
        size_t start = content.find_first_not_of(" \t", content.find('=') + 1);
        if (start != std::string::npos) content.erase(start);
        content.append(value);
        return true;
    }
    size_t at = ContentEnd(*range);
    if (at == lines_.size()) EndLastLine();
    lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(at), Line{std::move(keyLine), eol_});
    return true;
}

void ProfileFile::RemoveKey(std::string_view section, std::string_view key) {
    std::optional<Range> range = FirstSection(section);
    if (!range) return;
    for (size_t i = range->end; i-- > range->header + 1;) {
        Parsed p = Classify(lines_[i].content);
        if (p.kind == Kind::Key && NamesEqual(p.name, key))
            lines_.erase(lines_.begin() + static_cast<std::ptrdiff_t>(i));
    }
}

void ProfileFile::RemoveSection(std::string_view section) {
    while (std::optional<Range> range = FirstSection(section)) {
        lines_.erase(lines_.begin() + static_cast<std::ptrdiff_t>(range->header),
                     lines_.begin() + static_cast<std::ptrdiff_t>(ContentEnd(*range)));
    }
}

std::string ProfileFile::Text() const {
    std::string text;
    for (const Line& line : lines_) {
        text += line.content;
        text += line.eol;
    }
    return text;
}

}  // namespace plat::profile
