// What each built product offers the process that loads it: its dynamic symbol table
// holds its format's entry points and nothing else, and no product carries the
// framework's plug-in hosting code.
#include <juce_core/juce_core.h>

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace
{
struct Product
{
    const char* name;
    const char* binary;
    std::set<std::string> exports; // the entry points it must offer
    bool isExecutable;
};

// What the toolchain puts into an executable's dynamic symbol table of its own accord: the
// linker's markers of the data segment's end, and the copies of the system libraries' data
// the program's code reads directly (copy relocations, named with the library's version,
// for example the C++ library's type information of std::bad_alloc). None of it is the
// product's own code or data.
bool isToolchainSymbolOfAnExecutable (const std::string& name)
{
    static const std::set<std::string> markers { "__bss_start", "_edata", "_end", "_IO_stdin_used" };
    if (markers.count (name) != 0)
        return true;
    for (const auto* version : { "@GLIBC_", "@GLIBCXX_", "@CXXABI_", "@GCC_" })
        if (name.find (version) != std::string::npos)
            return true;
    return false;
}

void PrintTo (const Product& p, std::ostream* os) { *os << p.name; }

// Runs a tool and returns its standard output; fails the test when it does not finish cleanly.
juce::String run (const juce::StringArray& command)
{
    juce::ChildProcess process;
    if (! process.start (command, juce::ChildProcess::wantStdOut))
    {
        ADD_FAILURE() << "could not run " << command.joinIntoString (" ");
        return {};
    }
    const auto output = process.readAllProcessOutput();
    EXPECT_TRUE (process.waitForProcessToFinish (60000));
    EXPECT_EQ (process.getExitCode(), 0u) << command.joinIntoString (" ");
    return output;
}

class BuiltProduct : public ::testing::TestWithParam<Product> {};

TEST_P (BuiltProduct, ExportsOnlyItsFormatsEntryPoints)
{
    const juce::File binary (GetParam().binary);
    ASSERT_TRUE (binary.existsAsFile()) << binary.getFullPathName();

    // One symbol a line: name, type, value, size.
    const auto table = run ({ "nm", "-D", "--defined-only", "--format=posix", binary.getFullPathName() });
    std::set<std::string> exported;
    for (const auto& line : juce::StringArray::fromLines (table))
        if (line.isNotEmpty())
            exported.insert (line.upToFirstOccurrenceOf (" ", false, false).toStdString());

    std::string unexpected, missing;
    for (const auto& name : exported)
        if (GetParam().exports.count (name) == 0
            && ! (GetParam().isExecutable && isToolchainSymbolOfAnExecutable (name)))
            unexpected += "\n  " + name;
    for (const auto& name : GetParam().exports)
        if (exported.count (name) == 0)
            missing += "\n  " + name;
    EXPECT_TRUE (unexpected.empty()) << exported.size() << " symbols exported, unexpected:" << unexpected;
    EXPECT_TRUE (missing.empty()) << "entry points not exported:" << missing;
}

// The framework's VST3 and LV2 hosting (its format classes and the LV2 host library)
// belongs to the test host, not to the products.
TEST_P (BuiltProduct, CarriesNoPluginHostingCode)
{
    const juce::File binary (GetParam().binary);
    ASSERT_TRUE (binary.existsAsFile()) << binary.getFullPathName();
    const auto symbols = run ({ "nm", "-C", "--format=posix", binary.getFullPathName() });
    if (symbols.trim().isEmpty())
        GTEST_SKIP() << "the binary has no symbol table to read";

    // The format classes, and the LV2 host library and its RDF readers. (The framework's
    // format-neutral plug-in list and format base classes come with its audio processor
    // module whatever is hosted.)
    for (const auto* hostingCode : { "juce::VST3PluginFormat", "juce::LV2PluginFormat", "lilv_world_new",
                                     "serd_reader_new", "sord_new" })
        EXPECT_FALSE (symbols.contains (hostingCode)) << GetParam().name << " contains " << hostingCode;
}

INSTANTIATE_TEST_SUITE_P (Products, BuiltProduct,
                          ::testing::Values (
                              // A VST3 module: its factory, and the calls a Linux host makes on load and unload.
                              Product { "VST3", QUORVANE_VST3_BINARY, { "GetPluginFactory", "ModuleEntry", "ModuleExit" }, false },
                              // An LV2 binary: the plug-in's descriptor and its user interface's, which
                              // the bundle's manifest places in the same binary.
                              Product { "LV2", QUORVANE_LV2_BINARY, { "lv2_descriptor", "lv2ui_descriptor" }, false },
                              // An application offers nothing of its own to the libraries it loads.
                              Product { "Standalone", QUORVANE_STANDALONE_BINARY, {}, true }),
                          [] (const ::testing::TestParamInfo<Product>& p) { return std::string (p.param.name); });
} // namespace
