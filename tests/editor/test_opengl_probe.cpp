// Which renderer the window draws with: OpenGL only where a graphics processor does
// the work, the software renderer for every rasteriser that runs on the cores.
#include "LX9_OpenGLProbe.h"

#include <gtest/gtest.h>

TEST (OpenGLProbe, SoftwareRasterisersAreRecognisedByName)
{
    struct Case
    {
        const char* renderer;
        bool software;
    };
    const Case cases[] = {
        { "llvmpipe (LLVM 15.0.6, 256 bits)", true },
        { "softpipe", true },
        { "Software Rasterizer", true },
        { "Mesa X11", true },
        { "swrast", true },
        { "zink (llvmpipe (LLVM 15.0.6, 256 bits))", true },
        { "ANGLE (Google, Vulkan 1.3.0 (SwiftShader Device (Subzero)), SwiftShader driver)", true },
        { "GDI Generic", true },
        { "Apple Software Renderer", true },
        { "Mesa Intel(R) UHD Graphics 620 (KBL GT2)", false },
        { "AMD Radeon RX 6600 (navi23, LLVM 15.0.6, DRM 3.49, 6.1.0-13-amd64)", false },
        { "NVIDIA GeForce GTX 1060 6GB/PCIe/SSE2", false },
        { "SVGA3D; build: RELEASE;  LLVM;", false }, // a virtual machine's graphics, drawn by the host's processor
        { "virgl (NVIDIA GeForce RTX 3070)", false },
    };
    for (const auto& c : cases)
        EXPECT_EQ (LX9_OpenGLProbe::isSoftwareRenderer (c.renderer), c.software) << c.renderer;
}

TEST (OpenGLProbe, TheChoiceAndItsOverride)
{
    struct Case
    {
        const char* override;
        bool haveContext;
        const char* renderer;
        bool unaccelerated;
        bool openGL;
    };
    const Case cases[] = {
        { "", true, "Mesa Intel(R) UHD Graphics 620", false, true },
        { "", true, "llvmpipe (LLVM 15.0.6, 256 bits)", true, false },
        { "", true, "llvmpipe (LLVM 15.0.6, 256 bits)", false, false },
        { "", true, "Some New Renderer", true, false },   // the driver says it is not accelerated
        { "", false, "", false, false },                  // no context: nothing to draw with
        { "", true, "", false, false },                   // a context that cannot name itself
        { "1", true, "Mesa Intel(R) UHD Graphics 620", false, false },
        { "0", true, "llvmpipe (LLVM 15.0.6, 256 bits)", true, true },
        { "0", false, "", false, false },
        { "yes", true, "llvmpipe", true, false },          // anything else: the probe decides
    };
    for (const auto& c : cases)
        EXPECT_EQ (LX9_OpenGLProbe::decide (c.override, c.haveContext, c.renderer, c.unaccelerated), c.openGL)
            << "override \"" << c.override << "\", renderer \"" << c.renderer << "\"";
}

// On this machine's virtual display OpenGL is Mesa's software rasteriser: the window
// keeps the software renderer there.
TEST (OpenGLProbe, AVirtualDisplaysRasteriserIsNotUsed)
{
    if (juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isEmpty())
        GTEST_SKIP() << "needs a display";
    const auto name = LX9_OpenGLProbe::rendererName();
    if (! LX9_OpenGLProbe::isSoftwareRenderer (name))
        GTEST_SKIP() << "this display has an accelerated renderer: " << name;
    if (juce::SystemStats::getEnvironmentVariable ("QUORVANE_SOFTWARE_RENDERER", {}).trim() != "0")
    {
        EXPECT_FALSE (LX9_OpenGLProbe::openGLIsUsable()) << name;
    }
}
