// wsprintf for the conversions the saver and the platform use: %d %i %u %x %X (16-bit, as
// the old API's int is), their 32-bit 'l' forms, %s, %c and %%, with the flags '-' and '0',
// a width and a precision. The output stops at 1024 bytes, the terminating zero included.
#include <cstdarg>
#include <cstdint>

#include "platform/win16.h"

namespace {

constexpr int kOutputCap = 1024;

class Output {
public:
    explicit Output(char* buffer) : buffer_(buffer) {}

    void Put(char c) {
        if (count_ < kOutputCap - 1) buffer_[count_++] = c;
    }
    void Put(const char* s, int n) {
        for (int i = 0; i < n; ++i) Put(s[i]);
    }
    void Pad(char c, int n) {
        for (int i = 0; i < n; ++i) Put(c);
    }
    int Finish() {
        buffer_[count_] = '\0';
        return count_;
    }

private:
    char* buffer_;
    int count_ = 0;
};

struct Field {
    bool left = false;
    bool zero = false;
    int width = 0;
    int precision = -1;  // none given
};

// The digits of a magnitude, written backwards into `digits`; returns their count.
int Digits(uint32_t value, unsigned base, bool upper, char* digits) {
    const char* set = upper ? "0123456789ABCDEF" : "0123456789abcdef";
    int n = 0;
    do {
        digits[n++] = set[value % base];
        value /= base;
    } while (value != 0);
    return n;
}

void PutNumber(Output& out, const Field& field, bool negative, uint32_t magnitude, unsigned base,
               bool upper) {
    char digits[12];
    int n = Digits(magnitude, base, upper, digits);
    // As in C, a zero precision prints no digit for the value 0.
    if (field.precision == 0 && magnitude == 0) n = 0;
    int zeros = field.precision > n ? field.precision - n : 0;
    int body = n + zeros + (negative ? 1 : 0);
    int pad = field.width > body ? field.width - body : 0;
    // '0' pads between the sign and the digits, unless the text is left-aligned or a
    // precision already fixes the number of digits.
    if (field.zero && !field.left && field.precision < 0) {
        zeros += pad;
        pad = 0;
    }
    if (!field.left) out.Pad(' ', pad);
    if (negative) out.Put('-');
    out.Pad('0', zeros);
    for (int i = n - 1; i >= 0; --i) out.Put(digits[i]);
    if (field.left) out.Pad(' ', pad);
}

void PutText(Output& out, const Field& field, const char* s, int n) {
    int pad = field.width > n ? field.width - n : 0;
    if (!field.left) out.Pad(field.zero ? '0' : ' ', pad);
    out.Put(s, n);
    if (field.left) out.Pad(' ', pad);
}

int ReadCount(const char*& p) {
    int n = 0;
    while (*p >= '0' && *p <= '9') {
        // Anything wider than the output can hold pads no further.
        if (n < kOutputCap) n = n * 10 + (*p - '0');
        ++p;
    }
    return n;
}

int Format(char* buffer, const char* format, va_list args) {
    Output out(buffer);
    for (const char* p = format; *p;) {
        if (*p != '%') {
            out.Put(*p++);
            continue;
        }
        const char* start = p++;
        Field field;
        for (;; ++p) {
            if (*p == '-')
                field.left = true;
            else if (*p == '0')
                field.zero = true;
            else
                break;
        }
        field.width = ReadCount(p);
        if (*p == '.') {
            ++p;
            field.precision = ReadCount(p);
        }
        bool wide = false;
        if (*p == 'l') {
            wide = true;
            ++p;
        }
        // The 16-bit forms take an int and keep its low 16 bits; the 'l' forms take the
        // 32-bit LONG or DWORD that callers pass.
        switch (*p) {
            case 'd':
            case 'i': {
                int32_t v = wide ? static_cast<int32_t>(va_arg(args, int))
                                 : static_cast<int16_t>(va_arg(args, int));
                uint32_t magnitude = v < 0 ? 0u - static_cast<uint32_t>(v) : static_cast<uint32_t>(v);
                PutNumber(out, field, v < 0, magnitude, 10, false);
                break;
            }
            case 'u':
            case 'x':
            case 'X': {
                uint32_t v = wide ? static_cast<uint32_t>(va_arg(args, unsigned))
                                  : static_cast<uint16_t>(va_arg(args, unsigned));
                PutNumber(out, field, false, v, *p == 'u' ? 10 : 16, *p == 'X');
                break;
            }
            case 's': {
                const char* s = va_arg(args, const char*);
                if (!s) s = "";
                int n = 0;
                while (s[n] && (field.precision < 0 || n < field.precision) && n < kOutputCap) ++n;
                PutText(out, field, s, n);
                break;
            }
            case 'c': {
                char c = static_cast<char>(va_arg(args, int));
                PutText(out, field, &c, 1);
                break;
            }
            case '%':
                out.Put('%');
                break;
            default:
                // An unknown conversion is copied as written and takes no argument.
                out.Put(start, static_cast<int>(p - start) + (*p ? 1 : 0));
                break;
        }
        if (*p) ++p;
    }
    return out.Finish();
}

}  // namespace

int16_t wsprintf(LPSTR buffer, LPCSTR format, ...) {
    if (!buffer) return 0;
    if (!format) {
        buffer[0] = '\0';
        return 0;
    }
    va_list args;
    va_start(args, format);
    int n = Format(buffer, format, args);
    va_end(args);
    return static_cast<int16_t>(n);
}
