// The tuning reader (scale and keyboard mapping files), the note table it makes,
// and the string voice played at a tuning's frequencies.
#include "VM_DString.h"
#include "VM_NoteTable.h"
#include "VM_Tuning.h"
#include "test_signal_helpers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace
{
struct Parsed
{
    std::unique_ptr<vm::ScalaScale> scale = std::make_unique<vm::ScalaScale>();
    std::unique_ptr<vm::KeyboardMap> map = std::make_unique<vm::KeyboardMap>();
    vm::TuningError error;
};

bool readScale(const std::string& text, Parsed& p)
{
    return vm::parseScalaScale(text.data(), text.size(), *p.scale, p.error);
}

bool readMap(const std::string& text, Parsed& p)
{
    return vm::parseKeyboardMap(text.data(), text.size(), *p.map, p.error);
}

vm::TuningTable tableOf(const std::string& scale, const std::string& map = {})
{
    Parsed p;
    EXPECT_TRUE(readScale(scale, p)) << p.error.line << ": " << p.error.message;
    if (!map.empty())
    {
        EXPECT_TRUE(readMap(map, p)) << p.error.line << ": " << p.error.message;
    }
    vm::TuningTable table;
    EXPECT_TRUE(vm::buildTuningTable(*p.scale, *p.map, table, p.error)) << p.error.message;
    return table;
}

std::string equalScale(int steps)
{
    std::string text = "! " + std::to_string(steps) + "-edo.scl\n!\n" + std::to_string(steps)
                       + " equal divisions of the octave\n " + std::to_string(steps) + "\n!\n";
    for (int i = 1; i <= steps; ++i)
    {
        char line[64];
        std::snprintf(line, sizeof(line), " %.10f\n", 1200.0 * i / steps);
        text += line;
    }
    return text;
}

// A just major scale of twelve degrees (5-limit).
const std::string kJustScale = "! just12.scl\n"
                               "!\n"
                               "Twelve-note just intonation, 5-limit\n"
                               " 12\n"
                               "!\n"
                               " 16/15\n 9/8\n 6/5\n 5/4\n 4/3\n 45/32\n 3/2\n 8/5\n 5/3\n 9/5\n 15/8\n 2/1\n";
const double kJustRatios[12] = {1.0,       16.0 / 15, 9.0 / 8, 6.0 / 5, 5.0 / 4, 4.0 / 3,
                                45.0 / 32, 3.0 / 2,   8.0 / 5, 5.0 / 3, 9.0 / 5, 15.0 / 8};
} // namespace

//==============================================================================
// Pitches in cents and as ratios, with comments, blank lines and labels around them.
TEST(ScaleReader, ReadsCentsAndRatiosBetweenCommentsAndBlankLines)
{
    const std::string text = "! mixed.scl\r\n"
                             "!\r\n"
                             "A scale of every kind of pitch line\r\n"
                             "\r\n"
                             "  6\r\n"
                             "! the pitches\r\n"
                             "100.0\r\n"
                             "\r\n"
                             " 3/2   fifth, a label after the pitch\r\n"
                             "   -50.5\r\n"
                             "5\r\n"
                             "701.955001\r\n"
                             "2/1\r\n";
    Parsed p;
    ASSERT_TRUE(readScale(text, p)) << p.error.line << ": " << p.error.message;
    EXPECT_STREQ(p.scale->description, "A scale of every kind of pitch line");
    ASSERT_EQ(p.scale->count, 6);
    const double expected[6] = {100.0, 1200.0 * std::log2(1.5), -50.5, 1200.0 * std::log2(5.0), 701.955001, 1200.0};
    for (int i = 0; i < 6; ++i)
        EXPECT_NEAR(p.scale->cents[i], expected[i], 1e-9) << "degree " << i + 1;
}

// The description may be empty, and a file without a final newline reads whole.
TEST(ScaleReader, EmptyDescriptionAndNoFinalNewline)
{
    Parsed p;
    ASSERT_TRUE(readScale("!x\n\n2\n600.\n2", p)) << p.error.message;
    EXPECT_STREQ(p.scale->description, "");
    ASSERT_EQ(p.scale->count, 2);
    EXPECT_DOUBLE_EQ(p.scale->cents[0], 600.0);
    EXPECT_DOUBLE_EQ(p.scale->cents[1], 1200.0);
}

// A scale that repeats at a twelfth (3/1) rather than an octave: degrees beyond the
// period climb by the period.
TEST(ScaleReader, PeriodOtherThanAnOctave)
{
    std::string text = "Thirteen equal steps of the twelfth\n13\n";
    for (int i = 1; i <= 12; ++i)
        text += std::to_string(1200.0 * std::log2(3.0) * i / 13) + "\n";
    text += "3/1\n";
    Parsed p;
    ASSERT_TRUE(readScale(text, p)) << p.error.message;
    const double twelfth = 1200.0 * std::log2(3.0);
    EXPECT_NEAR(p.scale->degreeCents(13), twelfth, 1e-9);
    EXPECT_NEAR(p.scale->degreeCents(14), twelfth + twelfth / 13, 1e-4);
    EXPECT_NEAR(p.scale->degreeCents(-1), -twelfth / 13, 1e-4);
    EXPECT_NEAR(p.scale->degreeCents(-13), -twelfth, 1e-9);

    // Without a mapping, note 60 + 13 sounds a twelfth above 261.625565 Hz.
    const auto table = tableOf(text);
    EXPECT_NEAR(table.frequency(60), 261.625565, 1e-9);
    EXPECT_NEAR(table.frequency(73), 3.0 * 261.625565, 1e-9);
    EXPECT_NEAR(table.frequency(47), 261.625565 / 3.0, 1e-9);
}

// Without a mapping every key follows the scale from degree 0 on note 60 at
// 261.625565 Hz: 19 equal steps.
TEST(TuningTable, NineteenEqualStepsFromMiddleC)
{
    const auto table = tableOf(equalScale(19));
    ASSERT_TRUE(table.active);
    for (int note = vm::kNoteTableFirst; note <= vm::kNoteTableLast; ++note)
        EXPECT_NEAR(table.frequency(note), 261.625565 * std::exp2((note - 60) / 19.0),
                    1e-9 * table.frequency(note))
            << note;
    EXPECT_EQ(table.frequency(23), 0.0);
    EXPECT_EQ(table.frequency(100), 0.0);
}

// A mapping on the white keys only, with A (note 69) at 432 Hz as the reference and
// keys below 48 left alone.
TEST(KeyboardMapReader, UnmappedKeysAndAnotherReference)
{
    const std::string map = "! white.kbm\n"
                            "! size, first, last, middle, reference, frequency, octave degree\n"
                            "12\n48\n127\n60\n69\n432.0\n12\n"
                            "! the mapping\n"
                            "0\nx\n2\nX\n4\n5\nx\n7\nx\n9\nx\n11\n";
    Parsed p;
    ASSERT_TRUE(readMap(map, p)) << p.error.line << ": " << p.error.message;
    EXPECT_EQ(p.map->size, 12);
    EXPECT_EQ(p.map->firstNote, 48);
    EXPECT_EQ(p.map->referenceNote, 69);
    EXPECT_DOUBLE_EQ(p.map->referenceHz, 432.0);

    const auto table = tableOf(equalScale(12), map);
    EXPECT_NEAR(table.frequency(69), 432.0, 1e-9);
    EXPECT_NEAR(table.frequency(60), 432.0 * std::exp2(-9.0 / 12.0), 1e-9);
    EXPECT_NEAR(table.frequency(81), 864.0, 1e-9);
    EXPECT_NEAR(table.frequency(50), 432.0 * std::exp2(-19.0 / 12.0), 1e-9);
    for (int note : {47, 24, 61, 63, 66, 68, 70, 73, 97})
        EXPECT_EQ(table.frequency(note), 0.0) << note;
}

// A just scale under a mapping whose octave degree spans two map entries.
TEST(KeyboardMapReader, OctaveDegreeMovesEachRepetition)
{
    // Two keys per repetition, stepping a fifth and an octave: C G c g ...
    const auto table = tableOf(kJustScale, "2\n0\n127\n60\n60\n100\n12\n0\n7\n");
    EXPECT_NEAR(table.frequency(60), 100.0, 1e-9);
    EXPECT_NEAR(table.frequency(61), 150.0, 1e-9);
    EXPECT_NEAR(table.frequency(62), 200.0, 1e-9);
    EXPECT_NEAR(table.frequency(59), 75.0, 1e-9);
    EXPECT_NEAR(table.frequency(58), 50.0, 1e-9);
}

// Texts the reader refuses, each with the line at fault.
TEST(TuningReader, RefusesMalformedFilesWithTheirLineNumbers)
{
    // Ten thousand lines: as many pitches, or as many comments before a short scale.
    std::string tenThousandPitches = "Too many\n9998\n";
    for (int i = 1; i <= 9998; ++i)
        tenThousandPitches += "1/1\n";
    std::string tenThousandLines = "Comments without end\n";
    for (int i = 1; i <= 9996; ++i)
        tenThousandLines += "!\n";
    tenThousandLines += "2\n3/2\n2/1\n";
    std::string longText = "Long\n1\n2/1\n" + std::string(vm::kMaxTuningTextBytes, '!');

    struct Case
    {
        const char* name;
        bool isMap;
        std::string text;
        int line;
        const char* says;
    };
    const Case cases[] = {
        {"fewer pitches than the count", false, "Short\n3\n100.0\n2/1\n", 4, "2 pitches where the count says 3"},
        {"more pitches than the count", false, "Long\n1\n100.0\n2/1\n", 4, "more pitches than the count"},
        {"negative ratio", false, "Neg\n2\n! a comment\n-3/2\n2/1\n", 4, "negative ratio"},
        {"zero ratio", false, "Zero\n2\n0/1\n2/1\n", 3, "zero"},
        {"zero denominator", false, "Zero\n2\n3/2\n3/0\n", 4, "zero"},
        {"ten thousand pitches", false, tenThousandPitches, 2, "between 1 and 1200"},
        {"ten thousand lines", false, tenThousandLines, vm::kMaxTuningLines + 1, "more than 5000 lines"},
        {"non-numeric pitch", false, "Words\n2\nfifth\n2/1\n", 3, "not a pitch"},
        {"garbage after a ratio", false, "Words\n2\n3/2x\n2/1\n", 3, "not a pitch"},
        {"two points", false, "Words\n1\n1.2.3\n", 3, "not a pitch"},
        {"non-numeric count", false, "Words\ntwelve\n", 2, "not a whole number"},
        {"zero count", false, "None\n0\n", 2, "between 1 and"},
        {"huge count", false, "Huge\n99999999999999999999\n", 2, "between 1 and"},
        {"cents beyond the bound", false, "Far\n1\n1000000.0\n", 3, "beyond"},
        {"ratio term beyond the bound", false, "Big\n1\n99999999999/2\n", 3, "larger than"},
        {"no count", false, "! only\nDescription\n! and comments\n", 3, "no count"},
        {"empty text", false, "", 0, "no description"},
        {"text too long", false, longText, 0, "longer than"},
        {"map: missing fields", true, "12\n0\n127\n60\n", 4, "the reference note is missing"},
        {"map: note beyond 127", true, "0\n0\n128\n60\n60\n440\n0\n", 3, "the last note is not between"},
        {"map: last below first", true, "0\n64\n32\n60\n60\n440\n0\n", 3, "below the first"},
        {"map: zero frequency", true, "0\n0\n127\n60\n60\n0.0\n0\n", 6, "reference frequency"},
        {"map: words for a frequency", true, "0\n0\n127\n60\n60\nA440\n0\n", 6, "not a number"},
        {"map: bad entry", true, "2\n0\n127\n60\n60\n440\n12\n0\ny\n", 9, "neither a scale degree nor x"},
        {"map: too few entries", true, "3\n0\n127\n60\n60\n440\n12\n0\n4\n", 9, "2 entries where the map size says 3"},
        {"map: too many entries", true, "1\n0\n127\n60\n60\n440\n12\n0\n4\n", 9, "more entries than the map size"},
        {"map: size beyond the bound", true, "5000\n", 1, "the map size is not between"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        Parsed p;
        const bool ok = c.isMap ? readMap(c.text, p) : readScale(c.text, p);
        EXPECT_FALSE(ok);
        EXPECT_EQ(p.error.line, c.line);
        EXPECT_NE(std::strstr(p.error.message, c.says), nullptr) << "message: " << p.error.message;
    }
}

// A mapping whose reference key plays nothing fixes no pitch: refused at table time.
TEST(TuningTable, RefusesAnUnmappedReference)
{
    Parsed p;
    ASSERT_TRUE(readScale(equalScale(12), p));
    ASSERT_TRUE(readMap("2\n0\n127\n60\n61\n440\n12\n0\nx\n", p)) << p.error.message;
    vm::TuningTable table;
    EXPECT_FALSE(vm::buildTuningTable(*p.scale, *p.map, table, p.error));
    EXPECT_FALSE(table.active);
    EXPECT_NE(std::strstr(p.error.message, "reference note 61"), nullptr);
}

// Extreme but accepted numbers still give finite, positive frequencies.
TEST(TuningTable, ExtremeValuesStayFinite)
{
    const auto table = tableOf("Wide\n2\n-99999.0\n99999.0\n", "1\n0\n127\n0\n0\n100000\n100000\n0\n");
    for (int note = vm::kNoteTableFirst; note <= vm::kNoteTableLast; ++note)
    {
        EXPECT_TRUE(std::isfinite(table.frequency(note))) << note;
        EXPECT_GT(table.frequency(note), 0.0) << note;
    }
}

//==============================================================================
// A plucked string started at a just-intonation frequency sounds within a cent of
// it over the whole keyboard, as the equal-tempered notes do from the note table.
TEST(TunedStringVoice, PluckedStringLandsOnJustIntonation)
{
    const auto table = tableOf(kJustScale);
    std::printf("note  target Hz  measured Hz  error cents\n");
    double worst = 0.0;
    for (int note = 24; note <= 84; ++note)
    {
        SCOPED_TRACE(note);
        const int step = ((note - 60) % 12 + 12) % 12;
        const double octaves = std::floor((note - 60) / 12.0);
        const double just = 261.625565 * kJustRatios[step] * std::exp2(octaves);
        ASSERT_NEAR(table.frequency(note), just, 1e-9 * just);
        // The string plays from C1 to C6: the top note sits a hair above C6 and is held there.
        const double target = std::min(std::max(just, vm::noteFrequency(24)), vm::noteFrequency(84));

        auto v = std::make_unique<vm::VM_DString>();
        v->setSampleRate(true);
        v->pluckPos = 0.7;
        v->noteOnAt(table.frequency(note), 0.8, 7.0, 50.0, 0.0, 0.0);
        vm::ScopedFlushDenormals noDenormals;
        std::vector<double> x(2205 + 16384);
        for (double& s : x)
        {
            v->update();
            s = v->processIO(0.7);
        }
        const double f = testsig::peakFrequency(x, 2205, x.size(), target, 44100.0);
        const double error = testsig::cents(f, target);
        worst = std::max(worst, std::fabs(error));
        std::printf("%4d  %9.3f  %11.3f  %+6.2f\n", note, target, f, error);
        EXPECT_LT(std::fabs(error), 1.0);
    }
    std::printf("largest error %.3f cents\n", worst);
}

// A tuned start uses the same pitch as the table start when the frequency is the
// table's, and holds frequencies outside the voice's range at its ends.
TEST(TunedStringVoice, TableFrequencyGivesTheSameGridAndOutOfRangeIsHeld)
{
    for (int note : {24, 45, 60, 84})
    {
        vm::VM_DString a, b;
        a.setSampleRate(true);
        b.setSampleRate(true);
        a.noteOn(note, 0.8, 7.0, 50.0, 0.0, 0.0);
        b.noteOnAt(vm::noteFrequency(note), 0.8, 7.0, 50.0, 0.0, 0.0);
        EXPECT_EQ(a.mainN(), b.mainN()) << note;
        EXPECT_DOUBLE_EQ(a.mainCoefficients().A1, b.mainCoefficients().A1) << note;
    }
    for (double hz : {0.0, -5.0, 5.0, 1e9, std::nan("")})
    {
        vm::VM_DString v;
        v.setSampleRate(false);
        v.noteOnAt(hz, 0.8, 7.0, 50.0, 0.0, 0.0);
        EXPECT_GE(v.mainN(), 2);
        EXPECT_LE(v.mainN(), vm::VM_DString::kMainMaxN);
        for (int i = 0; i < 2000; ++i)
        {
            v.update();
            ASSERT_TRUE(std::isfinite(v.processIO(0.7))) << hz;
        }
    }
}
