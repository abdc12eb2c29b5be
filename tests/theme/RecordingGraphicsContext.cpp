/*
 * Each fill, line, image or glyph becomes a RecordedShape whose outline is mapped through the
 * current transform into device coordinates, with the current opacity folded into its fill. A
 * single State holds the transform, the device clip, the fill, the opacity and the font. saveState
 * pushes a copy of it, and restoreState pops one back, so nested save and restore pairs undo
 * transforms and fills in order. Nothing is rasterised, and clipping only narrows the tracked clip
 * rectangle without trimming any recorded outline.
 */
#include "theme/RecordingGraphicsContext.h"

RecordingGraphicsContext::RecordingGraphicsContext (juce::Rectangle<int> area)
{
    // The clip starts as the whole given area, which defaults to a 4000-pixel square.
    state.clip = area;
}

std::vector<RecordedShape> RecordingGraphicsContext::shapesOfKind (RecordedShape::Kind kind) const
{
    std::vector<RecordedShape> result;

    for (const auto& shape : shapes)
        if (shape.kind == kind)
            result.push_back (shape);

    return result;
}

void RecordingGraphicsContext::setOrigin (juce::Point<int> origin)
{
    // The translation is applied before the existing transform, so the offset is in current user
    // space. For example, an existing translation of (10, 20) followed by setOrigin (5, 5) maps
    // (0, 0) to (15, 25).
    state.transform = juce::AffineTransform::translation (origin.toFloat()).followedBy (state.transform);
}

void RecordingGraphicsContext::addTransform (const juce::AffineTransform& transform)
{
    state.transform = transform.followedBy (state.transform);
}

bool RecordingGraphicsContext::clipToRectangle (const juce::Rectangle<int>& area)
{
    // The area is mapped to device space and widened to whole pixels before intersecting, so under
    // a rotation the clip grows to the rotated box's bounds. Returns false once the clip is empty.
    state.clip = state.clip.getIntersection (area.toFloat().transformedBy (state.transform).getSmallestIntegerContainer());
    return ! state.clip.isEmpty();
}

bool RecordingGraphicsContext::clipToRectangleList (const juce::RectangleList<int>& areas)
{
    // The list collapses to its bounding box, so the gaps between its rectangles stay inside the
    // clip.
    return clipToRectangle (areas.getBounds());
}

bool RecordingGraphicsContext::clipRegionIntersects (const juce::Rectangle<int>& area)
{
    return state.clip.intersects (area.toFloat().transformedBy (state.transform).getSmallestIntegerContainer());
}

juce::Rectangle<int> RecordingGraphicsContext::getClipBounds() const
{
    // The device clip is mapped back through the inverse transform to the caller's coordinate
    // space.
    return state.clip.toFloat().transformedBy (state.transform.inverted()).getSmallestIntegerContainer();
}

void RecordingGraphicsContext::restoreState()
{
    // A restore without a matching save leaves the state unchanged.
    if (savedStates.empty())
        return;

    state = savedStates.back();
    savedStates.pop_back();
}

juce::FillType RecordingGraphicsContext::currentFill() const
{
    auto fill = state.fill;

    // For a colour fill, the opacity scales the colour's alpha; for example, 0x80000000 at opacity
    // 0.5 ends up with an alpha of about 0x40. For gradients and images, it scales the FillType's
    // own opacity.
    if (fill.isColour())
        fill.colour = fill.colour.withMultipliedAlpha (state.opacity);
    else
        fill.setOpacity (fill.getOpacity() * state.opacity);

    return fill;
}

void RecordingGraphicsContext::record (RecordedShape::Kind kind, juce::Path outline)
{
    RecordedShape shape;
    shape.kind = kind;
    shape.outline = std::move (outline);
    shape.fill = currentFill();
    shape.font = state.font;
    shapes.push_back (std::move (shape));
}

void RecordingGraphicsContext::fillRect (const juce::Rectangle<int>& area, bool)
{
    fillRect (area.toFloat());
}

void RecordingGraphicsContext::fillRect (const juce::Rectangle<float>& area)
{
    juce::Path path;
    path.addRectangle (area);
    // An identity transform, so only the state's transform is applied.
    fillPath (path, {});
}

void RecordingGraphicsContext::fillRectList (const juce::RectangleList<float>& areas)
{
    for (const auto& area : areas)
        fillRect (area);
}

void RecordingGraphicsContext::fillPath (const juce::Path& path, const juce::AffineTransform& transform)
{
    juce::Path outline (path);
    outline.applyTransform (transform.followedBy (state.transform));
    record (RecordedShape::Kind::path, std::move (outline));
}

void RecordingGraphicsContext::drawImage (const juce::Image& image, const juce::AffineTransform& transform)
{
    juce::Path outline;
    outline.addRectangle (image.getBounds().toFloat());
    outline.applyTransform (transform.followedBy (state.transform));
    record (RecordedShape::Kind::image, std::move (outline));
}

void RecordingGraphicsContext::drawLine (const juce::Line<float>& line)
{
    juce::Path path;
    // Lines are recorded as paths one pixel thick.
    path.addLineSegment (line, 1.0f);
    fillPath (path, {});
}

void RecordingGraphicsContext::drawGlyph (int glyphNumber, const juce::AffineTransform& transform)
{
    const auto toDevice = transform.followedBy (state.transform);
    const auto& font = state.font;

    juce::Path outline;

    if (auto typeface = font.getTypefacePtr())
        typeface->getOutlineForGlyph (glyphNumber, outline);

    // Glyph outlines are in units of font height, so x is scaled by the height times the
    // horizontal scale and y by the height alone before mapping to the device. A font without a
    // typeface still records an empty glyph.
    outline.applyTransform (juce::AffineTransform::scale (font.getHeight() * font.getHorizontalScale(), font.getHeight())
                                .followedBy (toDevice));
    record (RecordedShape::Kind::glyph, std::move (outline));

    auto& shape = shapes.back();
    // The glyph's own (0, 0) is where its baseline starts. The advance direction is the mapped
    // unit x-vector, which stays (1, 0) under a pure translation.
    shape.origin = juce::Point<float>().transformedBy (toDevice);
    shape.advanceDirection = juce::Point<float> (1.0f, 0.0f).transformedBy (toDevice) - shape.origin;
}
