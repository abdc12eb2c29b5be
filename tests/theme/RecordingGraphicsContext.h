#pragma once

#include <juce_graphics/juce_graphics.h>

#include <vector>

/** One thing that was painted, in the device coordinates of the recording context. */
struct RecordedShape
{
    enum class Kind
    {
        path,
        glyph,
        image
    };

    Kind kind = Kind::path;
    juce::Path outline; // the painted area (a glyph's outline, an image's bounds)
    juce::FillType fill; // the fill at that moment, with the context's opacity applied
    juce::Font font; // glyphs only
    juce::Point<float> origin; // glyphs: where the baseline starts
    juce::Point<float> advanceDirection; // glyphs: the direction that text runs in

    juce::Rectangle<float> bounds() const { return outline.getBounds(); }
    juce::Colour colour() const { return fill.colour; }
};

/** A graphics context that paints nothing and records every fill, glyph and image with
    its geometry, so tests can check what a drawing routine produces. */
class RecordingGraphicsContext final : public juce::LowLevelGraphicsContext
{
public:
    explicit RecordingGraphicsContext (juce::Rectangle<int> area = { 0, 0, 4000, 4000 });

    std::vector<RecordedShape> shapes;

    /** The shapes of one kind, in the order they were painted. */
    std::vector<RecordedShape> shapesOfKind (RecordedShape::Kind kind) const;

    //==============================================================================
    bool isVectorDevice() const override { return false; }
    void setOrigin (juce::Point<int> origin) override;
    void addTransform (const juce::AffineTransform& transform) override;
    float getPhysicalPixelScaleFactor() override { return 1.0f; }
    bool clipToRectangle (const juce::Rectangle<int>& area) override;
    bool clipToRectangleList (const juce::RectangleList<int>& areas) override;
    void excludeClipRectangle (const juce::Rectangle<int>&) override {}
    void clipToPath (const juce::Path&, const juce::AffineTransform&) override {}
    void clipToImageAlpha (const juce::Image&, const juce::AffineTransform&) override {}
    bool clipRegionIntersects (const juce::Rectangle<int>& area) override;
    juce::Rectangle<int> getClipBounds() const override;
    bool isClipEmpty() const override { return state.clip.isEmpty(); }
    void saveState() override { savedStates.push_back (state); }
    void restoreState() override;
    void beginTransparencyLayer (float) override {}
    void endTransparencyLayer() override {}
    void setFill (const juce::FillType& fill) override { state.fill = fill; }
    void setOpacity (float opacity) override { state.opacity = opacity; }
    void setInterpolationQuality (juce::Graphics::ResamplingQuality) override {}
    void fillRect (const juce::Rectangle<int>& area, bool replaceExistingContents) override;
    void fillRect (const juce::Rectangle<float>& area) override;
    void fillRectList (const juce::RectangleList<float>& areas) override;
    void fillPath (const juce::Path& path, const juce::AffineTransform& transform) override;
    void drawImage (const juce::Image& image, const juce::AffineTransform& transform) override;
    void drawLine (const juce::Line<float>& line) override;
    void setFont (const juce::Font& font) override { state.font = font; }
    const juce::Font& getFont() override { return state.font; }
    void drawGlyph (int glyphNumber, const juce::AffineTransform& transform) override;

private:
    struct State
    {
        juce::AffineTransform transform;
        juce::Rectangle<int> clip; // in device coordinates
        juce::FillType fill;
        float opacity = 1.0f;
        juce::Font font;
    };

    juce::FillType currentFill() const;
    void record (RecordedShape::Kind kind, juce::Path outline);

    State state;
    std::vector<State> savedStates;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RecordingGraphicsContext)
};
