// A libFuzzer target for the dialog manager's number reading (GetDlgItemInt): any text in an
// edit control is a number exactly when it is blanks, an optional minus sign (signed only),
// digits and blanks, within the 16-bit range; std::from_chars is the reference.
#include <charconv>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/boot/boot.h"
#include "platform/win16.h"

namespace {

constexpr int16_t kField = 7;

HWND Dialog() {
    static HWND parent = [] {
        plat::BootHeadless(320, 200);
        HWND top = CreateWindow("#32770", "fuzz", WS_POPUP, 0, 0, 200, 100, 0, 0, 0, nullptr);
        CreateWindow("EDIT", "", WS_CHILD | ES_AUTOHSCROLL, 10, 10, 100, 20, top, kField, 0, nullptr);
        return top;
    }();
    return parent;
}

bool Expected(std::string_view text, bool isSigned, long long& value) {
    size_t first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) return false;
    text = text.substr(first, text.find_last_not_of(" \t") - first + 1);
    if (text.empty() || (!isSigned && text[0] == '-') || text[0] == '+') return false;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size()) return false;
    return isSigned ? value >= -32768 && value <= 32767 : value >= 0 && value <= 65535;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    HWND dlg = Dialog();
    std::string text(reinterpret_cast<const char*>(data), size);
    text = text.substr(0, text.find('\0'));
    SetDlgItemText(dlg, kField, text.c_str());
    char shown[64] = {};
    GetDlgItemText(dlg, kField, shown, sizeof shown);

    for (BOOL isSigned : {FALSE, TRUE}) {
        BOOL translated = 2;
        UINT got = GetDlgItemInt(dlg, kField, &translated, isSigned);
        long long value = 0;
        bool number = Expected(shown, isSigned, value);
        if (translated != (number ? TRUE : FALSE)) __builtin_trap();
        if (number && got != (static_cast<UINT>(value) & 0xFFFF)) __builtin_trap();
        if (!number && got != 0) __builtin_trap();
    }
    return 0;
}
