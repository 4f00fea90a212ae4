// Draws the editor's skin and the maker's logo and writes them as PNG files.
//
//   quillobrantine_assetgen <output folder> [--preview]
//
// The two images in assets/ are this program's output; run it again after a
// change here and commit the new files. With --preview it also writes
// skin_preview.png: the skin with the controls' and the painted panels'
// rectangles outlined, to check that no caption sits under either.

#include <juce_graphics/juce_graphics.h>

namespace
{
// Every coordinate in this file is in pixels of this skin size, including the preview rectangles
// and the editor areas they outline; drawFace and drawFooter read these constants for the full
// face, the corner screws and the footer row.
constexpr int skinWidth = 1448;
constexpr int skinHeight = 1051;
constexpr int logoWidth = 1983;
constexpr int logoHeight = 793;

// The shared palette that every drawing function below picks from; only faceTop and faceBottom are
// kept separate, for the face's vertical gradient.
const juce::Colour mint { 0xff6fe0be };
const juce::Colour sage { 0xffb0c2b3 };
const juce::Colour cream { 0xfff5ebcd };
const juce::Colour amber { 0xffdd8442 };
const juce::Colour brass { 0xffab8b54 };

const juce::Colour faceTop { 0xff0d2f2d };
const juce::Colour faceBottom { 0xff051918 };

// Where the editor's controls sit and what its paint draws over the skin;
// captions must stay clear of both. Only the preview uses them.
const juce::Rectangle<int> controlRects[] = {
    { 454, 20, 42, 36 },
    { 504, 20, 404, 36 },
    { 916, 20, 42, 36 },
    { 968, 20, 84, 36 },
    { 76, 231, 138, 55 },
    { 228, 231, 138, 55 },
    { 76, 298, 138, 55 },
    { 228, 298, 138, 55 },
    { 76, 364, 138, 55 },
    { 228, 364, 138, 55 },
    { 1053, 231, 145, 55 },
    { 1233, 231, 139, 55 },
    { 1053, 298, 145, 55 },
    { 1233, 298, 139, 55 },
    { 565, 174, 308, 308 },
    { 590, 482, 275, 194 },
    { 689, 648, 77, 22 },
    { 231, 706, 34, 34 },
    { 274, 706, 151, 32 },
    { 677, 706, 34, 34 },
    { 721, 706, 151, 32 },
    { 1154, 706, 34, 34 },
    { 1197, 706, 151, 32 },
    { 150, 811, 137, 137 },
    { 400, 811, 137, 137 },
    { 658, 811, 137, 137 },
    { 914, 811, 137, 137 },
    { 1160, 812, 137, 137 },
    { 428, 707, 39, 28 },
    { 878, 707, 39, 28 },
    { 1352, 707, 36, 28 },
};

// The preview outlines these in yellow and the controls in red, so an overlap between the two
// kinds is told apart at a glance.
const juce::Rectangle<int> paintedRects[] = {
    { 438, 18, 598, 42 },
    { 72, 226, 145, 64 },
    { 72, 293, 145, 64 },
    { 72, 359, 145, 64 },
    { 224, 226, 146, 64 },
    { 224, 293, 146, 64 },
    { 224, 359, 146, 64 },
    { 1047, 226, 151, 64 },
    { 1047, 293, 151, 64 },
    { 1200, 226, 142, 64 },
    { 1200, 293, 142, 64 },
    { 220, 697, 249, 52 },
    { 666, 697, 250, 52 },
    { 1143, 697, 248, 52 },
    { 910, 278, 104, 112 },
    { 72, 518, 478, 130 },
    { 1007, 518, 373, 130 },
    { 915, 520, 71, 126 },
};

// Legacy metrics are chosen for every font here, and drawTextureSection measures caption widths
// through this same function, so a measured width matches what drawCaption actually lays out.
juce::Font sansFont (float height, bool bold, float kerning = 0.0f)
{
    juce::Font font (juce::FontOptions ("DejaVu Sans", height, bold ? juce::Font::bold : juce::Font::plain).withMetricsKind (juce::TypefaceMetricsKind::legacy));
    font.setExtraKerningFactor (kerning);
    return font;
}

juce::Font serifFont (float height, float kerning = 0.0f)
{
    juce::Font font (juce::FontOptions ("DejaVu Serif", height, juce::Font::bold).withMetricsKind (juce::TypefaceMetricsKind::legacy));
    font.setExtraKerningFactor (kerning);
    return font;
}

void drawCaption (juce::Graphics& g, const juce::String& text, juce::Rectangle<float> area, juce::Colour colour, float height, juce::Justification justification)
{
    g.setFont (sansFont (height, true, 0.16f));
    g.setColour (juce::Colours::black.withAlpha (0.55f));
    g.drawText (text, area.translated (0.0f, 1.5f), justification, false);
    g.setColour (colour);
    g.drawText (text, area, justification, false);
}

// A section title between two hairlines that run out to the section's edges.
void drawSectionTitle (juce::Graphics& g, const juce::String& text, juce::Rectangle<float> area)
{
    const auto font = sansFont (15.0f, true, 0.28f);
    // The 24 px leaves a 12 px gap either side of the text. For the CHARACTER area (x 72, width
    // 298, centre 221) and a title 100 px wide, textWidth is 124, the left line runs from 72 for
    // 87 px to 159, and the right line from 283 for 87 px to 370.
    const auto textWidth = font.getStringWidthFloat (text) + 24.0f;
    const auto centreY = area.getCentreY();

    // Each line fades from fully transparent at the section's outer edge to 0.7 alpha where it
    // meets the gap around the text.
    juce::ColourGradient left (brass.withAlpha (0.0f), area.getX(), centreY, brass.withAlpha (0.7f), area.getCentreX() - textWidth * 0.5f, centreY, false);
    g.setGradientFill (left);
    g.fillRect (juce::Rectangle<float> (area.getX(), centreY - 0.5f, area.getWidth() * 0.5f - textWidth * 0.5f, 1.0f));

    juce::ColourGradient right (brass.withAlpha (0.7f), area.getCentreX() + textWidth * 0.5f, centreY, brass.withAlpha (0.0f), area.getRight(), centreY, false);
    g.setGradientFill (right);
    g.fillRect (juce::Rectangle<float> (area.getCentreX() + textWidth * 0.5f, centreY - 0.5f, area.getWidth() * 0.5f - textWidth * 0.5f, 1.0f));

    g.setFont (font);
    g.setColour (juce::Colours::black.withAlpha (0.5f));
    g.drawText (text, area.translated (0.0f, 1.5f), juce::Justification::centred, false);
    g.setColour (mint);
    g.drawText (text, area, juce::Justification::centred, false);
}

// A recessed plate: darker than the face, lit along its top edge.
void drawPlate (juce::Graphics& g, juce::Rectangle<float> area, float corner)
{
    // The shadow is 3 px larger on every side and 2 px lower, and its corner grows by the same 3
    // px so its curve stays parallel to the plate's.
    g.setColour (juce::Colours::black.withAlpha (0.35f));
    g.fillRoundedRectangle (area.expanded (3.0f).translated (0.0f, 2.0f), corner + 3.0f);

    juce::ColourGradient fill (juce::Colour (0xff0a2726), area.getX(), area.getY(), juce::Colour (0xff061a1a), area.getX(), area.getBottom(), false);
    g.setGradientFill (fill);
    g.fillRoundedRectangle (area, corner);

    juce::ColourGradient rim (sage.withAlpha (0.22f), area.getX(), area.getY(), brass.withAlpha (0.08f), area.getX(), area.getBottom(), false);
    g.setGradientFill (rim);
    // Insetting by half a pixel keeps the 1 px rim stroke inside the plate's edge rather than
    // straddling it.
    g.drawRoundedRectangle (area.reduced (0.5f), corner, 1.0f);
}

void drawScrew (juce::Graphics& g, juce::Point<float> centre, float angle)
{
    // The shadow ellipse is 1.5 px wider than the head on every side and its centre sits 1 px
    // lower, so it shows mostly below the head.
    const auto r = 7.0f;
    g.setColour (juce::Colours::black.withAlpha (0.6f));
    g.fillEllipse (centre.x - r - 1.5f, centre.y - r - 0.5f, 2.0f * r + 3.0f, 2.0f * r + 3.0f);

    juce::ColourGradient head (brass.brighter (0.4f), centre.x - r, centre.y - r, brass.darker (0.9f), centre.x + r, centre.y + r, false);
    g.setGradientFill (head);
    g.fillEllipse (centre.x - r, centre.y - r, 2.0f * r, 2.0f * r);

    juce::Path slot;
    // The slot is built around the origin so the rotation spins it about its own middle; only then
    // is it moved to the screw's centre.
    slot.addRectangle (-r * 0.8f, -1.1f, r * 1.6f, 2.2f);
    g.setColour (juce::Colour (0xff2a2116));
    g.fillPath (slot, juce::AffineTransform::rotation (angle).translated (centre));
}

// Tick marks around a rotary control, over the same sweep the knobs turn through.
void drawScale (juce::Graphics& g, juce::Point<float> centre, float innerRadius, float outerRadius, int ticks, int majorEvery, juce::Colour colour)
{
    // With direction (sin, -cos), angle 0 points straight up and angles grow clockwise on screen,
    // so the sweep runs 270 degrees from lower left over the top to lower right, leaving the gap
    // at the bottom.
    const auto start = juce::MathConstants<float>::pi * 1.25f;
    const auto end = juce::MathConstants<float>::pi * 2.75f;

    for (int i = 0; i < ticks; ++i)
    {
        // Dividing by ticks - 1 puts the first tick on start and the last on end, so at least two
        // ticks are needed. With 41 ticks each step is 6.75 degrees and majorEvery 5 makes ticks
        // 0, 5 and so on up to 40 major, nine in all, both ends included.
        const auto t = (float) i / (float) (ticks - 1);
        const auto angle = start + t * (end - start);
        const auto major = i % majorEvery == 0;
        // Minor ticks start 45% of the way out, so they are shorter than the major ones and share
        // the same outer end.
        const auto r0 = major ? innerRadius : innerRadius + (outerRadius - innerRadius) * 0.45f;
        const auto direction = juce::Point<float> (std::sin (angle), -std::cos (angle));

        juce::Path tick;
        tick.startNewSubPath (centre + direction * r0);
        tick.lineTo (centre + direction * outerRadius);
        g.setColour (colour.withAlpha (major ? 0.85f : 0.4f));
        g.strokePath (tick, juce::PathStrokeType (major ? 2.0f : 1.2f));
    }
}

// The well a knob sits in: a soft shadow ring with a faint warm glow.
void drawKnobWell (juce::Graphics& g, juce::Point<float> centre, float radius)
{
    // The glow is radial and the ellipse filled with it has the gradient's own 1.35 times radius,
    // so it fades to nothing right at its edge.
    juce::ColourGradient glow (amber.withAlpha (0.1f), centre.x, centre.y, amber.withAlpha (0.0f), centre.x + radius * 1.35f, centre.y, true);
    g.setGradientFill (glow);
    g.fillEllipse (centre.x - radius * 1.35f, centre.y - radius * 1.35f, radius * 2.7f, radius * 2.7f);

    // Dark at the top and lighter at the bottom, which reads as a hollow lit from above.
    juce::ColourGradient well (juce::Colour (0xff021010), centre.x, centre.y - radius, juce::Colour (0xff0e3533), centre.x, centre.y + radius, false);
    g.setGradientFill (well);
    g.fillEllipse (centre.x - radius, centre.y - radius, radius * 2.0f, radius * 2.0f);

    g.setColour (brass.withAlpha (0.3f));
    g.drawEllipse (centre.x - radius, centre.y - radius, radius * 2.0f, radius * 2.0f, 1.0f);
}

void drawMonogram (juce::Graphics& g, juce::Rectangle<float> area, float alpha)
{
    const auto centre = area.getCentre();
    // Every size below scales with r, half the smaller side, so one drawing serves both the 50 px
    // header mark (r 25) and the 600 px logo (r 300).
    const auto r = juce::jmin (area.getWidth(), area.getHeight()) * 0.5f;

    juce::ColourGradient ring (brass.brighter (0.3f).withAlpha (alpha), centre.x, centre.y - r, brass.darker (0.5f).withAlpha (alpha), centre.x, centre.y + r, false);
    g.setGradientFill (ring);
    // The outer ring is inset by half its own stroke width (0.04r of a 0.08r stroke), so the
    // centred stroke stays inside the area.
    g.drawEllipse (area.reduced (r * 0.04f), r * 0.08f);
    g.drawEllipse (area.reduced (r * 0.2f), r * 0.02f);

    // Three rising strokes: a valley between hills, the maker's sign.
    juce::Path hills;
    hills.startNewSubPath (centre.x - r * 0.55f, centre.y + r * 0.3f);
    hills.lineTo (centre.x - r * 0.2f, centre.y - r * 0.3f);
    hills.lineTo (centre.x, centre.y + r * 0.05f);
    hills.lineTo (centre.x + r * 0.22f, centre.y - r * 0.42f);
    hills.lineTo (centre.x + r * 0.55f, centre.y + r * 0.3f);
    g.setColour (mint.withAlpha (alpha));
    g.strokePath (hills, juce::PathStrokeType (r * 0.07f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));

    g.setColour (cream.withAlpha (alpha));
    g.setFont (sansFont (r * 0.3f, true, 0.2f));
    // The letters sit in a band from 0.28r to 0.64r below the centre, just under the lowest points
    // of the strokes at 0.3r.
    g.drawText ("DVA", juce::Rectangle<float> (centre.x - r, centre.y + r * 0.28f, r * 2.0f, r * 0.36f), juce::Justification::centred, false);
}

void drawFace (juce::Graphics& g)
{
    const auto bounds = juce::Rectangle<float> (0.0f, 0.0f, (float) skinWidth, (float) skinHeight);

    juce::ColourGradient face (faceTop, 0.0f, 0.0f, faceBottom, 0.0f, (float) skinHeight, false);
    // A middle stop at 45% of the height darkens the face toward the bottom unevenly rather than
    // in a straight blend.
    face.addColour (0.45, juce::Colour (0xff0a2826));
    g.setGradientFill (face);
    g.fillRect (bounds);

    // Brushed grain: thin horizontal streaks of slightly varied brightness.
    juce::Random random (0x51b7);
    // Only every other row gets a streak; the rows between keep the plain gradient.
    for (int y = 0; y < skinHeight; y += 2)
    {
        const auto shade = random.nextFloat();
        // Alpha ranges from 0.012 to 0.022, growing with the distance of shade from 0.5; for
        // example a shade of 0.9 gives white at 0.012 + 0.02 × 0.4 = 0.02, and 0.1 gives black at
        // the same alpha.
        g.setColour ((shade > 0.5f ? juce::Colours::white : juce::Colours::black).withAlpha (0.012f + 0.02f * std::abs (shade - 0.5f)));
        g.fillRect (0, y, skinWidth, 1);
    }

    // A light falling on the centre of the face from above.
    juce::ColourGradient light (mint.withAlpha (0.09f), 719.0f, 260.0f, mint.withAlpha (0.0f), 719.0f + 640.0f, 260.0f, true);
    // The light is radial around (719, 260) with a 640 px radius; its centre shares the large
    // knob's x of 719.
    g.setGradientFill (light);
    g.fillRect (bounds);

    // A radial gradient from the face's middle to the top-left corner; the other corners lie at
    // nearly the same distance, so all four darken to about 45% black.
    juce::ColourGradient vignette (juce::Colours::transparentBlack, 724.0f, 525.0f, juce::Colours::black.withAlpha (0.45f), 0.0f, 0.0f, true);
    g.setGradientFill (vignette);
    g.fillRect (bounds);

    // Bezel.
    g.setColour (juce::Colours::black.withAlpha (0.6f));
    // Three strokes inset by 5, 9.5 and 13 px, with corner radii shrinking from 18 through 14 to
    // 11, so the rings stay roughly concentric.
    g.drawRoundedRectangle (bounds.reduced (5.0f), 18.0f, 4.0f);
    juce::ColourGradient trim (brass.withAlpha (0.65f), 0.0f, 0.0f, brass.darker (0.6f).withAlpha (0.5f), 0.0f, (float) skinHeight, false);
    g.setGradientFill (trim);
    g.drawRoundedRectangle (bounds.reduced (9.5f), 14.0f, 1.3f);
    g.setColour (sage.withAlpha (0.08f));
    g.drawRoundedRectangle (bounds.reduced (13.0f), 11.0f, 1.0f);

    // One screw 28 px in from each corner, each slot at its own angle.
    drawScrew (g, { 28.0f, 28.0f }, 0.6f);
    drawScrew (g, { (float) skinWidth - 28.0f, 28.0f }, 2.1f);
    drawScrew (g, { 28.0f, (float) skinHeight - 28.0f }, 1.3f);
    drawScrew (g, { (float) skinWidth - 28.0f, (float) skinHeight - 28.0f }, 0.2f);
}

void drawHeader (juce::Graphics& g)
{
    // Product name, engraved: a dark offset under a cream face.
    const auto nameArea = juce::Rectangle<float> (52.0f, 14.0f, 380.0f, 52.0f);
    // The engraving offset is 2 px down here, more than the 1.5 px of captions, to suit the larger
    // serif name.
    g.setFont (serifFont (38.0f, 0.02f));
    g.setColour (juce::Colours::black.withAlpha (0.6f));
    g.drawText ("Quillobrantine", nameArea.translated (0.0f, 2.0f), juce::Justification::centredLeft, false);
    g.setColour (cream);
    g.drawText ("Quillobrantine", nameArea, juce::Justification::centredLeft, false);

    g.setFont (sansFont (11.0f, true, 0.42f));
    g.setColour (amber.withAlpha (0.9f));
    g.drawText ("STEREO EFFECT", juce::Rectangle<float> (54.0f, 62.0f, 380.0f, 16.0f), juce::Justification::centredLeft, false);

    // Maker, right.
    drawMonogram (g, { 1352.0f, 16.0f, 50.0f, 50.0f }, 0.95f);
    g.setFont (serifFont (22.0f, 0.04f));
    g.setColour (juce::Colours::black.withAlpha (0.55f));
    // The maker's text is right-aligned to x 1340, leaving 12 px before the monogram at 1352.
    g.drawText ("Drennvale Audio", juce::Rectangle<float> (1062.0f, 22.0f, 278.0f, 30.0f).translated (0.0f, 1.5f), juce::Justification::centredRight, false);
    g.setColour (cream);
    g.drawText ("Drennvale Audio", juce::Rectangle<float> (1062.0f, 22.0f, 278.0f, 30.0f), juce::Justification::centredRight, false);

    // The line that closes the header.
    juce::ColourGradient rule (brass.withAlpha (0.0f), 40.0f, 0.0f, brass.withAlpha (0.0f), 1408.0f, 0.0f, false);
    // Stops at 15% and 85% hold the rule at 0.55 alpha across its middle and fade it out to both
    // ends.
    rule.addColour (0.15, brass.withAlpha (0.55f));
    rule.addColour (0.85, brass.withAlpha (0.55f));
    g.setGradientFill (rule);
    g.fillRect (40.0f, 90.0f, 1368.0f, 1.0f);
    // A dark line on the row just below the brass one gives the rule a cut-in look.
    g.setColour (juce::Colours::black.withAlpha (0.5f));
    g.fillRect (40.0f, 91.0f, 1368.0f, 1.0f);
}

void drawModeSections (juce::Graphics& g)
{
    drawPlate (g, { 48.0f, 178.0f, 334.0f, 258.0f }, 14.0f);
    drawSectionTitle (g, "CHARACTER", { 72.0f, 190.0f, 298.0f, 26.0f });

    drawPlate (g, { 1035.0f, 178.0f, 365.0f, 192.0f }, 14.0f);
    drawSectionTitle (g, "FOCUS", { 1047.0f, 190.0f, 325.0f, 26.0f });
}

void drawEffortSection (juce::Graphics& g)
{
    // This centre is the middle of the large 308 px control rectangle at (565, 174); the well's
    // 150 px radius stays inside its 154 px half-width, and the scale from 160 to 172 lies outside
    // it.
    const juce::Point<float> centre (719.0f, 328.0f);

    drawKnobWell (g, centre, 150.0f);
    drawScale (g, centre, 160.0f, 172.0f, 41, 5, brass.brighter (0.2f));

    // The caption's box ends at y 148, clear of the control's top edge at 174.
    drawCaption (g, "EFFORT", { 569.0f, 118.0f, 300.0f, 30.0f }, amber, 22.0f, juce::Justification::centred);

    g.setFont (sansFont (10.0f, true, 0.2f));
    g.setColour (sage.withAlpha (0.75f));
    // The two labels sit level with the lower ends of the 270-degree sweep, one out to each side.
    g.drawText ("MIN", juce::Rectangle<float> (520.0f, 452.0f, 40.0f, 14.0f), juce::Justification::centred, false);
    g.drawText ("MAX", juce::Rectangle<float> (878.0f, 452.0f, 40.0f, 14.0f), juce::Justification::centred, false);
}

void drawDisplaySection (juce::Graphics& g)
{
    drawPlate (g, { 48.0f, 482.0f, 514.0f, 180.0f }, 14.0f);
    drawPlate (g, { 900.0f, 482.0f, 500.0f, 180.0f }, 14.0f);

    const auto labelColour = sage;
    drawCaption (g, "SPECTRUM", { 80.0f, 492.0f, 300.0f, 20.0f }, labelColour, 12.0f, juce::Justification::centredLeft);
    // Right-aligned to x 546 so it shares the SPECTRUM row, ending inside the plate's right edge
    // at 562.
    drawCaption (g, "32 BANDS", { 246.0f, 492.0f, 300.0f, 20.0f }, labelColour.withAlpha (0.5f), 10.0f, juce::Justification::centredRight);
    // Centred over x 910 to 991, the span of the level meter's painted area at 915 to 986.
    drawCaption (g, "LEVEL", { 910.0f, 492.0f, 81.0f, 20.0f }, labelColour, 12.0f, juce::Justification::centred);
    drawCaption (g, "SCOPE", { 1015.0f, 492.0f, 200.0f, 20.0f }, labelColour, 12.0f, juce::Justification::centredLeft);
    drawCaption (g, "L / R", { 1172.0f, 492.0f, 200.0f, 20.0f }, labelColour.withAlpha (0.5f), 10.0f, juce::Justification::centredRight);
}

void drawTextureSection (juce::Graphics& g)
{
    drawPlate (g, { 48.0f, 686.0f, 1352.0f, 74.0f }, 12.0f);

    const auto caption = [&g] (const juce::String& text, float right)
    {
        // Each caption box ends 10 px before the given right edge, which is where a painted
        // texture panel begins (220, 666 and 1143); for REV GRAIN the box spans 30 to 210.
        const auto area = juce::Rectangle<float> (right - 190.0f, 697.0f, 180.0f, 52.0f);
        drawCaption (g, text, area, cream, 14.0f, juce::Justification::centredRight);

        // A small amber pilot mark ahead of the text.
        const auto width = sansFont (14.0f, true, 0.16f).getStringWidthFloat (text);
        g.setColour (amber.withAlpha (0.85f));
        // Because the text is right-justified, its left edge is the box's right minus its width;
        // the 6 px dot ends 10 px before that edge, and y 720 to 726 centres it on the box's
        // middle at 723.
        g.fillEllipse (area.getRight() - width - 16.0f, 720.0f, 6.0f, 6.0f);
    };

    caption ("REV GRAIN", 220.0f);
    caption ("GLITCH", 666.0f);
    caption ("MICRO LOOP", 1143.0f);
}

void drawSmallKnobs (juce::Graphics& g)
{
    drawPlate (g, { 48.0f, 776.0f, 1352.0f, 220.0f }, 16.0f);

    struct Knob
    {
        const char* name;
        float x, y;
    };

    // Each knob's x and y are the top-left corner of its 137 px control rectangle.
    const Knob knobs[] = { { "MOTION", 150.0f, 811.0f }, { "SPACE", 400.0f, 811.0f }, { "GLUE", 658.0f, 811.0f }, { "WIDTH", 914.0f, 811.0f }, { "OUTPUT", 1160.0f, 812.0f } };

    for (const auto& knob : knobs)
    {
        // Adding 68.5, half of 137, gives the control's centre; the 66 px well fits inside it and
        // the 72 to 80 px scale rings it.
        const juce::Point<float> centre (knob.x + 68.5f, knob.y + 68.5f);
        drawKnobWell (g, centre, 66.0f);
        drawScale (g, centre, 72.0f, 80.0f, 21, 5, brass.brighter (0.2f));
        // The caption box is the control's width plus 20 px each side, starting 9 px below the
        // control's bottom.
        drawCaption (g, knob.name, { knob.x - 20.0f, knob.y + 146.0f, 177.0f, 24.0f }, cream, 14.0f, juce::Justification::centred);
    }

    g.setFont (sansFont (9.0f, true, 0.3f));
    g.setColour (sage.withAlpha (0.55f));
    // These two labels flank the OUTPUT knob, whose control spans x 1160 to 1297, one just left of
    // it and one just right.
    g.drawText ("-24 dB", juce::Rectangle<float> (1104.0f, 936.0f, 52.0f, 12.0f), juce::Justification::centred, false);
    g.drawText ("+24 dB", juce::Rectangle<float> (1301.0f, 936.0f, 52.0f, 12.0f), juce::Justification::centred, false);
}

void drawFooter (juce::Graphics& g)
{
    g.setFont (sansFont (9.5f, true, 0.5f));
    g.setColour (sage.withAlpha (0.45f));
    // fromUTF8 makes the escaped bytes in the literal be read as UTF-8 text.
    g.drawText (juce::String::fromUTF8 ("QUILLOBRANTINE  \xc2\xb7  DRENNVALE AUDIO"), juce::Rectangle<float> (0.0f, 1008.0f, (float) skinWidth, 18.0f), juce::Justification::centred, false);
}

juce::Image makeSkin()
{
    // The skin is opaque RGB, since drawFace fills every pixel; it must run first because every
    // later section paints over it.
    juce::Image image (juce::Image::RGB, skinWidth, skinHeight, true);
    juce::Graphics g (image);
    drawFace (g);
    drawHeader (g);
    drawModeSections (g);
    drawEffortSection (g);
    drawDisplaySection (g);
    drawTextureSection (g);
    drawSmallKnobs (g);
    drawFooter (g);
    return image;
}

juce::Image makeLogo()
{
    // ARGB, cleared at creation, so the logo keeps a transparent background around the drawing.
    juce::Image image (juce::Image::ARGB, logoWidth, logoHeight, true);
    juce::Graphics g (image);

    drawMonogram (g, { 60.0f, 96.0f, 600.0f, 600.0f }, 1.0f);

    g.setFont (serifFont (210.0f, 0.01f));
    g.setColour (cream);
    g.drawText ("Drennvale", juce::Rectangle<float> (720.0f, 130.0f, 1240.0f, 280.0f), juce::Justification::centredLeft, false);

    g.setFont (sansFont (120.0f, true, 0.22f));
    g.setColour (mint);
    g.drawText ("AUDIO", juce::Rectangle<float> (730.0f, 430.0f, 1240.0f, 180.0f), juce::Justification::centredLeft, false);

    g.setColour (brass);
    // The brass bar lies between the two text boxes: the upper one ends at y 410 and the lower
    // starts at 430.
    g.fillRect (730.0f, 420.0f, 1180.0f, 6.0f);
    return image;
}

juce::Image makePreview (const juce::Image& skin)
{
    // JUCE images share pixels when copied by value, so a real copy keeps the outlines off the
    // skin.
    auto preview = skin.createCopy();
    juce::Graphics g (preview);

    g.setColour (juce::Colours::red.withAlpha (0.8f));
    // drawRect draws its 1 px line just inside each rectangle's bounds.
    for (const auto& r : controlRects)
        g.drawRect (r, 1);

    g.setColour (juce::Colours::yellow.withAlpha (0.6f));
    for (const auto& r : paintedRects)
        g.drawRect (r, 1);

    return preview;
}

bool writePng (const juce::Image& image, const juce::File& file)
{
    // FileOutputStream writes after any existing content, so the old file is removed first;
    // without this a rerun would append the new PNG to the old one.
    file.deleteFile();
    juce::FileOutputStream stream (file);

    if (! stream.openedOk())
        return false;

    juce::PNGImageFormat png;
    // False here means PNG encoding or writing failed; main turns either failure into exit code 1.
    return png.writeImageToStream (image, stream);
}
} // namespace

int main (int argc, char** argv)
{
    // A missing folder argument exits with 2, apart from the 1 used for a failed write.
    if (argc < 2)
    {
        std::fprintf (stderr, "usage: %s <output folder> [--preview]\n", argv[0]);
        return 2;
    }

    const juce::ScopedJuceInitialiser_GUI juce;
    // A relative folder resolves against the current directory; an absolute one is used as given.
    const juce::File folder (juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]));
    // The result is not checked; a folder that cannot be made shows up as a failed write below.
    folder.createDirectory();

    const auto skin = makeSkin();
    auto ok = writePng (skin, folder.getChildFile ("master_skin.png"));
    // The write comes before && ok so every file is still attempted after an earlier one failed;
    // ok && writePng would skip it.
    ok = writePng (makeLogo(), folder.getChildFile ("dva_logo.png")) && ok;

    // The flag counts only as the second argument and only spelled exactly so; anything else there
    // is ignored.
    if (argc > 2 && juce::String (argv[2]) == "--preview")
        ok = writePng (makePreview (skin), folder.getChildFile ("skin_preview.png")) && ok;

    return ok ? 0 : 1;
}
