// Parsing and editing of profile text. A file may come from any program, so every line
// that is not a recognisable section header or key is carried along untouched.
#include "platform/profile/profile_file.h"

#include <utility>

namespace plat::profile {
namespace {

// The carriage return counts as a blank, so a stray one at the edge of a name or value is trimmed
// too. The line feed is absent because lines are split at it before they get here.
constexpr std::string_view kBlanks = " \t\r\v\f";

std::string_view Trim(std::string_view s) {
    size_t first = s.find_first_not_of(kBlanks);
    if (first == std::string_view::npos) return {};
    size_t last = s.find_last_not_of(kBlanks);
    return s.substr(first, last - first + 1);
}

// Other is text without "=" or with nothing before it, such as "=5". No lookup finds it, yet
// ContentEnd counts it as part of its section's body.
enum class Kind { Blank, Comment, Section, Key, Other };

// Both views point into the text that was classified, so they go stale once that text is edited.
struct Parsed {
    Kind kind = Kind::Other;
    std::string_view name;
    std::string_view value;
};

// Only the first "=" splits, and ";" starts a comment only at the front of the line: " Key = a=b ;
// c" gives the name "Key" and the value "a=b ; c".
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
    // 0xE9 becomes 0xC9. 0xF7 is the division sign, not a letter, and 0x20 below it lies the
    // multiplication sign, so it must stay as it is.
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
    // Folding maps one byte to one byte, so names of different length after trimming cannot match.
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (FoldAnsi(static_cast<unsigned char>(a[i])) != FoldAnsi(static_cast<unsigned char>(b[i])))
            return false;
    }
    return true;
}

// The first line break decides the style for every added line, even when later lines differ; text
// without a break keeps the default "\n".
ProfileFile::ProfileFile(std::string text) : text_(std::move(text)) {
    size_t nl = text_.find('\n');
    if (nl != std::string::npos) eol_ = nl > 0 && text_[nl - 1] == '\r' ? "\r\n" : "\n";
}

// For "a=1\r\nb" and begin 0 this gives contentEnd 3 and end 5. While begin lies inside the text,
// end is greater than begin, which is what lets the scanning loops finish.
ProfileFile::Line ProfileFile::LineAt(size_t begin) const {
    size_t nl = text_.find('\n', begin);
    Line line{begin, nl, nl + 1};
    if (nl == std::string::npos) line.contentEnd = line.end = text_.size();
    if (line.contentEnd > begin && text_[line.contentEnd - 1] == '\r') --line.contentEnd;
    return line;
}

std::string_view ProfileFile::Content(const Line& line) const {
    return std::string_view(text_).substr(line.begin, line.contentEnd - line.begin);
}

// `from` must be the start of a line. The range runs to the next header of whatever name, or to
// the end of the text, so passing a range's end back in finds the next duplicate.
std::optional<ProfileFile::Range> ProfileFile::SectionFrom(size_t from, std::string_view section) const {
    for (size_t at = from; at < text_.size();) {
        Line line = LineAt(at);
        at = line.end;
        Parsed p = Classify(Content(line));
        if (p.kind != Kind::Section || !NamesEqual(p.name, section)) continue;
        size_t end = line.end;
        while (end < text_.size()) {
            Line next = LineAt(end);
            if (Classify(Content(next)).kind == Kind::Section) break;
            end = next.end;
        }
        return Range{line.begin, end};
    }
    return std::nullopt;
}

// The first match wins; later lines with the same key stay hidden.
std::optional<ProfileFile::Line> ProfileFile::KeyLine(const Range& range, std::string_view key) const {
    for (size_t at = LineAt(range.header).end; at < range.end;) {
        Line line = LineAt(at);
        at = line.end;
        Parsed p = Classify(Content(line));
        if (p.kind == Kind::Key && NamesEqual(p.name, key)) return line;
    }
    return std::nullopt;
}

// In "[A]\nx=1\n\n; about B\n[B]" the range of A ends at 19, but this returns 8, just after
// "x=1\n". A section without keys gives the end of its header line.
size_t ProfileFile::ContentEnd(const Range& range) const {
    // Blank lines and comments after a section's last key usually introduce the next
    // section, so new keys go before them and a removed section leaves them in place.
    size_t end = LineAt(range.header).end;
    for (size_t at = end; at < range.end;) {
        Line line = LineAt(at);
        at = line.end;
        Kind kind = Classify(Content(line)).kind;
        if (kind == Kind::Key || kind == Kind::Other) end = line.end;
    }
    return end;
}

std::optional<std::string> ProfileFile::Find(std::string_view section, std::string_view key) const {
    std::optional<Range> range = SectionFrom(0, section);
    if (!range) return std::nullopt;
    std::optional<Line> line = KeyLine(*range, key);
    if (!line) return std::nullopt;
    return std::string(Classify(Content(*line)).value);
}

void ProfileFile::EndLastLine() {
    if (text_.empty() || text_.back() == '\n') return;
    // A lone "\r" goes first, else a "\r\n" file would end this line in "\r\r\n".
    if (text_.back() == '\r') text_.pop_back();
    text_ += eol_;
}

bool ProfileFile::Set(std::string_view section, std::string_view key, std::string_view value) {
    std::string_view sectionName = Trim(section);
    std::string_view keyName = Trim(key);
    if (sectionName.empty() || HasLineBreak(sectionName) || sectionName.find(']') != std::string_view::npos)
        return false;
    // A leading ";" or "[" would make Classify read the new line as a comment or a header.
    if (keyName.empty() || HasLineBreak(keyName) || keyName.find('=') != std::string_view::npos ||
        keyName.front() == ';' || keyName.front() == '[')
        return false;
    if (HasLineBreak(value)) return false;

    std::string keyLine = std::string(keyName) + "=" + std::string(value) + eol_;
    std::optional<Range> range = SectionFrom(0, sectionName);
    if (!range) {
        EndLastLine();
        if (!text_.empty()) {
            // The text now ends in "\n"; the last line starts after the one before it.
            size_t before = text_.size() >= 2 ? text_.rfind('\n', text_.size() - 2) : std::string::npos;
            // For "[A]\nx=1\n" the search starts at 6, before the final "\n", finds 3, and the
            // last line begins at 4.
            size_t lastBegin = before == std::string::npos ? 0 : before + 1;
            if (Classify(Content(LineAt(lastBegin))).kind != Kind::Blank) text_ += eol_;
        }
        text_.append(1, '[').append(sectionName).append(1, ']').append(eol_).append(keyLine);
        return true;
    }
    if (std::optional<Line> line = KeyLine(*range, keyName)) {
        // Only the value changes: the key's spelling and the spacing around "=" stay.
        std::string_view content = Content(*line);
        size_t start = content.find_first_not_of(" \t", content.find('=') + 1);
        // An empty value has nothing to replace, so the new one goes in at the end of the line.
        if (start == std::string_view::npos) start = content.size();
        // Stopping at contentEnd keeps the line ending; blanks after the old value are replaced
        // with it.
        text_.replace(line->begin + start, line->contentEnd - line->begin - start, value);
        return true;
    }
    size_t at = ContentEnd(*range);
    // Only the last line of the text can lack a line break. EndLastLine may change the length, so
    // the offset is taken again.
    if (at == text_.size()) {
        EndLastLine();
        at = text_.size();
    }
    text_.insert(at, keyLine);
    return true;
}

// Every duplicate must go, or Find would show the next one. Copying the kept lines into a new
// string avoids shifting the tail for each removal.
void ProfileFile::RemoveKey(std::string_view section, std::string_view key) {
    std::optional<Range> range = SectionFrom(0, section);
    if (!range || !KeyLine(*range, key)) return;
    std::string out;
    out.reserve(text_.size());
    size_t body = LineAt(range->header).end;
    out.append(text_, 0, body);
    for (size_t at = body; at < range->end;) {
        Line line = LineAt(at);
        at = line.end;
        Parsed p = Classify(Content(line));
        if (!(p.kind == Kind::Key && NamesEqual(p.name, key))) out.append(text_, line.begin, line.end - line.begin);
    }
    out.append(text_, range->end, std::string::npos);
    text_ = std::move(out);
}

void ProfileFile::RemoveSection(std::string_view section) {
    std::optional<Range> range = SectionFrom(0, section);
    if (!range) return;
    // One pass over the file, however many duplicates it holds.
    std::string out;
    out.reserve(text_.size());
    size_t copied = 0;
    // The offsets refer to the old text, so text_ is replaced only after the loop. Each piece kept
    // runs from one section's ContentEnd to the next match's header, which preserves the blanks
    // and comments between.
    for (; range; range = SectionFrom(range->end, section)) {
        out.append(text_, copied, range->header - copied);
        copied = ContentEnd(*range);
    }
    out.append(text_, copied, std::string::npos);
    text_ = std::move(out);
}

}  // namespace plat::profile
