/*
 * Reads Scala scale and keyboard-mapping texts and turns them into a frequency per MIDI note.
 * Lines walks the text and skips '!' comment lines. firstWord, together with parseInteger,
 * parseDecimal or parsePitch, reads only the leading word of each line, so trailing words are
 * ignored. Every refusal goes through fail, which records a line and a formatted message in
 * TuningError and returns false. buildTuningTable asks KeyboardMap::degreeOf for each note's
 * degree and ScalaScale::degreeCents for its cents, measured against the reference note.
 */
#include "VM_Tuning.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>

namespace vm
{
namespace
{
bool fail(TuningError& error, int line, const char* format, ...) noexcept
{
    error.line = line;
    va_list args;
    va_start(args, format);
    std::vsnprintf(error.message, sizeof(error.message), format, args);
    va_end(args);
    return false;
}

inline bool isSpace(char c) noexcept { return c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v'; }
inline bool isDigit(char c) noexcept { return c >= '0' && c <= '9'; }

struct Span
{
    const char* begin = nullptr;
    const char* end = nullptr;
    bool empty() const noexcept { return begin == end; }
    std::size_t size() const noexcept { return static_cast<std::size_t>(end - begin); }
};

Span trimmed(Span s) noexcept
{
    while (s.begin < s.end && isSpace(*s.begin))
        ++s.begin;
    while (s.end > s.begin && isSpace(s.end[-1]))
        --s.end;
    return s;
}

// The first word of a line: up to the first space or tab.
Span firstWord(Span line) noexcept
{
    Span s = trimmed(line);
    const char* p = s.begin;
    while (p < s.end && !isSpace(*p))
        ++p;
    return {s.begin, p};
}

// Walks the text line by line ("\n", "\r\n" or a lone "\r" ends a line), counting
// lines and refusing texts that are too long or have too many of them.
class Lines
{
public:
    Lines(const char* text, std::size_t size) noexcept : p(text), end(text + size) {}

    // Next line that is neither a comment nor (when skipBlank) blank; false at the end.
    // Sets error when the text has more lines than allowed.
    bool next(Span& line, bool skipBlank, TuningError& error, bool& refused) noexcept
    {
        while (p < end)
        {
            const char* b = p;
            while (p < end && *p != '\n' && *p != '\r')
                ++p;
            Span s{b, p};
            if (p < end)
            {
                // A \r\n pair is consumed as one ending. A text that ends with an ending yields no
                // extra empty line, while a last line without one is still returned.
                if (*p == '\r' && p + 1 < end && p[1] == '\n')
                    ++p;
                ++p;
            }
            // Comment and blank lines count too, so reported numbers match the text's own lines,
            // and the limit bounds the work whatever the lines hold.
            if (++number > kMaxTuningLines)
            {
                // refused tells the caller that this false is a refusal already written to error,
                // not the end of the text.
                refused = true;
                fail(error, number, "more than %d lines", kMaxTuningLines);
                return false;
            }
            const Span t = trimmed(s);
            // Comment lines are skipped even when blank lines are wanted, as for the description
            // line.
            if (!t.empty() && *t.begin == '!')
                continue;
            if (skipBlank && t.empty())
                continue;
            line = s;
            return true;
        }
        return false;
    }

    int lineNumber() const noexcept { return number; }

private:
    const char* p;
    const char* end;
    int number = 0;
};

// An integer word: an optional sign and up to ten digits, within [lo, hi].
enum class Parsed
{
    ok,
    notNumber,
    outOfRange
};

Parsed parseInteger(Span w, int64_t lo, int64_t hi, int64_t& value) noexcept
{
    const char* p = w.begin;
    bool negative = false;
    if (p < w.end && (*p == '+' || *p == '-'))
        negative = *p++ == '-';
    // A lone sign or an empty word is no number.
    if (p == w.end)
        return Parsed::notNumber;
    int64_t v = 0;
    int digits = 0;
    for (; p < w.end; ++p)
    {
        if (!isDigit(*p))
            return Parsed::notNumber;
        // Leading zeros are skipped, so "0007" reads as 7 with one counted digit and "-0" reads as
        // 0. The twelve-digit cap keeps v below 10^12, far inside int64_t.
        if (v == 0 && *p == '0')
            continue; // leading zeros do not count towards the bound
        if (++digits > 12)
            return Parsed::outOfRange;
        v = v * 10 + (*p - '0');
    }
    v = negative ? -v : v;
    if (v < lo || v > hi)
        return Parsed::outOfRange;
    value = v;
    return Parsed::ok;
}

// A decimal word: optional sign, digits, optionally a point and more digits (at
// least one digit in all). Refused beyond |limit|.
Parsed parseDecimal(Span w, double limit, double& value) noexcept
{
    const char* p = w.begin;
    bool negative = false;
    if (p < w.end && (*p == '+' || *p == '-'))
        negative = *p++ == '-';
    double whole = 0.0, fraction = 0.0, scale = 0.1;
    int digits = 0, wholeDigits = 0;
    bool point = false;
    for (; p < w.end; ++p)
    {
        if (*p == '.' && !point)
        {
            point = true;
            continue;
        }
        if (!isDigit(*p))
            return Parsed::notNumber;
        ++digits;
        if (!point)
        {
            if (whole == 0.0 && *p == '0')
                continue;
            // As in parseInteger, at most twelve significant whole digits. Once scale is tiny,
            // further fraction digits are checked but no longer added.
            if (++wholeDigits > 12)
                return Parsed::outOfRange;
            whole = whole * 10.0 + (*p - '0');
        }
        else if (scale > 1e-18)
        {
            fraction += (*p - '0') * scale;
            scale *= 0.1;
        }
    }
    // A "." or "-" on its own has no digits and is refused; a second point fails as a non-digit.
    // For example, "701.955" gives 701 + 0.955.
    if (digits == 0)
        return Parsed::notNumber;
    const double v = whole + fraction;
    // The limit bounds the magnitude before the sign is applied, so "-1200.0" passes a limit of
    // 1200.
    if (!(v <= limit))
        return Parsed::outOfRange;
    value = negative ? -v : v;
    return Parsed::ok;
}

bool containsPoint(Span w) noexcept
{
    return std::find(w.begin, w.end, '.') != w.end;
}

// One pitch of a scale in cents, or a refusal at line.
bool parsePitch(Span line, int lineNumber, double& cents, TuningError& error) noexcept
{
    const Span w = firstWord(line);
    if (w.empty())
        return fail(error, lineNumber, "a pitch is missing");
    // A point anywhere makes the word a pitch in cents. Without a point it is a ratio such as 3/2,
    // or a whole number such as 2, read as 2/1.
    if (containsPoint(w))
    {
        switch (parseDecimal(w, kMaxCents, cents))
        {
            case Parsed::ok:
                return true;
            case Parsed::outOfRange:
                return fail(error, lineNumber, "a pitch beyond %.0f cents", kMaxCents);
            case Parsed::notNumber:
                break;
        }
        return fail(error, lineNumber, "not a pitch in cents");
    }

    if (*w.begin == '-')
        return fail(error, lineNumber, "a negative ratio");
    const char* slash = std::find(w.begin, w.end, '/');
    int64_t numerator = 0, denominator = 1;
    const Parsed n = parseInteger({w.begin, slash}, 0, kMaxRatioTerm, numerator);
    Parsed d = Parsed::ok;
    if (slash != w.end)
    {
        const Span below{slash + 1, w.end};
        // parseInteger would accept a sign, so a sign right after the slash is refused here. A '+'
        // before the numerator is allowed only when there is no slash.
        d = (!below.empty() && (*below.begin == '-' || *below.begin == '+'))
                ? Parsed::notNumber
                : parseInteger(below, 0, kMaxRatioTerm, denominator);
    }
    if (n == Parsed::notNumber || d == Parsed::notNumber || (slash != w.end && *w.begin == '+'))
        return fail(error, lineNumber, "not a pitch (cents need a \".\", a ratio reads like 3/2)");
    if (n == Parsed::outOfRange || d == Parsed::outOfRange)
        return fail(error, lineNumber, "a ratio term larger than %lld", static_cast<long long>(kMaxRatioTerm));
    if (numerator == 0 || denominator == 0)
        return fail(error, lineNumber, "a ratio of zero or with a zero denominator");
    // 3/2 gives 1200 × (log2 3 − log2 2) ≈ 701.955 cents; 2 alone gives 1200.
    cents = 1200.0 * (std::log2(static_cast<double>(numerator)) - std::log2(static_cast<double>(denominator)));
    return true;
}

bool textTooLong(std::size_t size, TuningError& error) noexcept
{
    if (size <= kMaxTuningTextBytes)
        return false;
    fail(error, 0, "longer than %zu bytes", kMaxTuningTextBytes);
    return true;
}

// Copies a description, control characters as spaces, cut at a character boundary.
void copyDescription(Span s, char* out, std::size_t capacity) noexcept
{
    s = trimmed(s);
    // capacity must be at least 1. Example: capacity 5 and "abcé", five bytes with é as two. Here
    // n = 4 lands on é's continuation byte and backs off to 3, giving "abc". Bytes from 0x80 up
    // are copied unchanged.
    std::size_t n = std::min(s.size(), capacity - 1);
    // Never cut a multi-byte character: back off over continuation bytes.
    if (n < s.size())
        while (n > 0 && (static_cast<unsigned char>(s.begin[n]) & 0xC0) == 0x80)
            --n;
    for (std::size_t i = 0; i < n; ++i)
    {
        const auto c = static_cast<unsigned char>(s.begin[i]);
        out[i] = (c < 0x20 || c == 0x7F) ? ' ' : static_cast<char>(c);
    }
    out[n] = '\0';
}

int64_t floorDiv(int64_t a, int64_t b) noexcept
{
    // Rounds towards minus infinity, unlike /. For floorDiv(-13, 12), q = -1 and the remainder -1
    // has a sign differing from b, so the result is -2. b must not be zero.
    const int64_t q = a / b;
    return (a % b != 0 && ((a < 0) != (b < 0))) ? q - 1 : q;
}
} // namespace

//==============================================================================
double ScalaScale::degreeCents(int64_t degree) const noexcept
{
    // Without pitches every degree sits at 0 cents; this also keeps the division and cents[count -
    // 1] from running.
    if (count < 1)
        return 0.0;
    const int64_t octave = floorDiv(degree, count);
    const int64_t step = degree - octave * count;
    // The last pitch is the period. With twelve steps of 100 cents, degree -1 gives octave -1 and
    // step 11, so -1200 + 1100 = -100 cents.
    const double period = cents[count - 1];
    return static_cast<double>(octave) * period + (step > 0 ? cents[step - 1] : 0.0);
}

bool KeyboardMap::degreeOf(int key, int64_t& degree) const noexcept
{
    if (key < firstNote || key > lastNote)
        return false;
    // A map size of 0 maps keys straight onto degrees counted from the middle note.
    if (size <= 0)
    {
        degree = key - middleNote;
        return true;
    }
    const int64_t i = key - middleNote;
    const int64_t m = floorDiv(i, size);
    // The index always lies in [0, size). Example with size 12 and middle note 60: key 59 gives i
    // = -1 and m = -1, so entry 11 is used and degree = entries[11] - octaveDegree.
    const int32_t entry = entries[i - m * size];
    if (entry == kUnmapped)
        return false;
    degree = entry + m * octaveDegree;
    return true;
}

//==============================================================================
bool parseScalaScale(const char* text, std::size_t size, ScalaScale& out, TuningError& error) noexcept
{
    // A null text reads as empty, so it fails for want of a description line.
    if (text == nullptr)
        size = 0;
    if (textTooLong(size, error))
        return false;

    Lines lines(text, size);
    Span line;
    bool refused = false;

    // The description may be empty: the first line that is no comment.
    if (!lines.next(line, false, error, refused))
        return refused ? false : fail(error, lines.lineNumber(), "no description line");
    copyDescription(line, out.description, sizeof(out.description));

    if (!lines.next(line, true, error, refused))
        return refused ? false : fail(error, lines.lineNumber(), "no count of pitches");
    const int countLine = lines.lineNumber();
    int64_t count = 0;
    switch (parseInteger(firstWord(line), 1, kMaxScaleDegrees, count))
    {
        case Parsed::ok:
            break;
        case Parsed::outOfRange:
            return fail(error, countLine, "the count of pitches is not between 1 and %d", kMaxScaleDegrees);
        case Parsed::notNumber:
            return fail(error, countLine, "the count of pitches is not a whole number");
    }

    int read = 0;
    while (lines.next(line, true, error, refused))
    {
        // The first line beyond the count is refused where it stands. out.description and
        // out.cents may already be written when false comes back, while out.count changes only on
        // success.
        if (read == count)
            return fail(error, lines.lineNumber(), "more pitches than the count of %d", static_cast<int>(count));
        double cents = 0.0;
        if (!parsePitch(line, lines.lineNumber(), cents, error))
            return false;
        out.cents[read++] = cents;
    }
    // The loop also ends on a line-limit refusal, whose message is already in error.
    if (refused)
        return false;
    if (read < count)
        return fail(error, lines.lineNumber(), "%d pitches where the count says %d", read, static_cast<int>(count));
    out.count = static_cast<int>(count);
    return true;
}

bool parseKeyboardMap(const char* text, std::size_t size, KeyboardMap& out, TuningError& error) noexcept
{
    if (text == nullptr)
        size = 0;
    if (textTooLong(size, error))
        return false;

    Lines lines(text, size);
    Span line;
    bool refused = false;

    struct Field
    {
        const char* name;
        int64_t lo, hi;
    };
    // The reference frequency entry supplies only its name. That field is read as a decimal below,
    // so its 0, 0 bounds are never used.
    static constexpr Field kFields[] = {
        {"the map size", 0, kMaxMapSize},
        {"the first note", 0, 127},
        {"the last note", 0, 127},
        {"the middle note", 0, 127},
        {"the reference note", 0, 127},
        {"the reference frequency", 0, 0},
        {"the octave degree", 0, kMaxMappedDegree},
    };
    int64_t values[7] = {};
    for (int f = 0; f < 7; ++f)
    {
        if (!lines.next(line, true, error, refused))
            return refused ? false : fail(error, lines.lineNumber(), "%s is missing", kFields[f].name);
        const Span w = firstWord(line);
        if (f == 5)
        {
            double hz = 0.0;
            const Parsed p = parseDecimal(w, kMaxReferenceHz, hz);
            if (p == Parsed::notNumber)
                return fail(error, lines.lineNumber(), "the reference frequency is not a number");
            if (p == Parsed::outOfRange || !(hz > 0.0))
                return fail(error, lines.lineNumber(), "the reference frequency is not above 0 and at most %.0f Hz",
                            kMaxReferenceHz);
            out.referenceHz = hz;
            continue;
        }
        switch (parseInteger(w, kFields[f].lo, kFields[f].hi, values[f]))
        {
            case Parsed::ok:
                break;
            case Parsed::outOfRange:
                return fail(error, lines.lineNumber(), "%s is not between %lld and %lld", kFields[f].name,
                            static_cast<long long>(kFields[f].lo), static_cast<long long>(kFields[f].hi));
            case Parsed::notNumber:
                return fail(error, lines.lineNumber(), "%s is not a whole number", kFields[f].name);
        }
        // Checked as soon as the last note is read, so the error names that line.
        if (f == 2 && values[2] < values[1])
            return fail(error, lines.lineNumber(), "the last note lies below the first");
    }
    // referenceHz was stored while its row was read. These fields are written only after all seven
    // header rows parse.
    out.size = static_cast<int>(values[0]);
    out.firstNote = static_cast<int>(values[1]);
    out.lastNote = static_cast<int>(values[2]);
    out.middleNote = static_cast<int>(values[3]);
    out.referenceNote = static_cast<int>(values[4]);
    out.octaveDegree = static_cast<int>(values[6]);

    int read = 0;
    while (lines.next(line, true, error, refused))
    {
        // With a map size of 0, any entry line is refused.
        if (read == out.size)
            return fail(error, lines.lineNumber(), "more entries than the map size of %d", out.size);
        const Span w = firstWord(line);
        // Only a lone x or X marks a key that plays nothing.
        if (w.size() == 1 && (*w.begin == 'x' || *w.begin == 'X'))
        {
            out.entries[read++] = KeyboardMap::kUnmapped;
            continue;
        }
        int64_t degree = 0;
        switch (parseInteger(w, -kMaxMappedDegree, kMaxMappedDegree, degree))
        {
            case Parsed::ok:
                break;
            case Parsed::outOfRange:
                return fail(error, lines.lineNumber(), "a scale degree beyond %d", kMaxMappedDegree);
            case Parsed::notNumber:
                return fail(error, lines.lineNumber(), "an entry that is neither a scale degree nor x");
        }
        out.entries[read++] = static_cast<int32_t>(degree);
    }
    if (refused)
        return false;
    if (read < out.size)
        return fail(error, lines.lineNumber(), "%d entries where the map size says %d", read, out.size);
    return true;
}

void makeEqualScale(ScalaScale& out, int steps, double periodCents) noexcept
{
    // The last pitch always equals periodCents. For example, 12 steps over 1200 cents give 100,
    // 200 … 1200 cents.
    steps = std::clamp(steps, 1, kMaxScaleDegrees);
    out.description[0] = '\0';
    out.count = steps;
    for (int i = 0; i < steps; ++i)
        out.cents[i] = periodCents * (i + 1) / steps;
}

bool buildTuningTable(const ScalaScale& scale, const KeyboardMap& map, TuningTable& out,
                      TuningError& error) noexcept
{
    // Checks the bounds that degreeCents and degreeOf rely on, so a default or out-of-range scale
    // or map is refused before anything is written.
    if (scale.count < 1 || scale.count > kMaxScaleDegrees || map.size < 0 || map.size > kMaxMapSize)
        return fail(error, 0, "an empty scale or mapping");

    // The reference note's degree, whatever first and last say.
    KeyboardMap whole = map;
    // The copy widens the range to 0..127, so a reference note outside the played range still
    // finds its degree; an x entry for it is still refused.
    whole.firstNote = 0;
    whole.lastNote = 127;
    int64_t referenceDegree = 0;
    if (!whole.degreeOf(map.referenceNote, referenceDegree))
        return fail(error, 0, "the reference note %d plays nothing", map.referenceNote);
    const double referenceCents = scale.degreeCents(referenceDegree);

    // Notes that are unmapped or outside first..last get 0 Hz. Example: twelve equal steps, map
    // size 0, middle note 60, reference 69 at 440 Hz. The reference lies at 900 cents and note 60
    // at 0, so 440 × 2^-0.75 ≈ 261.63 Hz.
    for (int note = kNoteTableFirst; note <= kNoteTableLast; ++note)
    {
        int64_t degree = 0;
        double hz = 0.0;
        if (map.degreeOf(note, degree))
        {
            // Held within +-30 octaves: every frequency stays finite and positive;
            // each model then holds it within what it can play.
            const double octaves = std::clamp((scale.degreeCents(degree) - referenceCents) / 1200.0, -30.0, 30.0);
            hz = map.referenceHz * std::exp2(octaves);
        }
        out.hz[note - kNoteTableFirst] = hz;
    }
    // out is written only here and in the loop, so a refusal leaves the previous table in place.
    out.active = true;
    return true;
}
} // namespace vm
