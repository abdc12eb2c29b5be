/*
 * Paints the main component as one flat dark grey fill; the header drawing helpers below have
 * empty bodies and draw nothing.
 */
#include "ui/MainComponent.h"

void MainComponent::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff303030));
}

void MainComponent::drawHeaderShape (juce::Graphics&, juce::Colour) {}
void MainComponent::drawTitleBanner (juce::Graphics&, float, juce::Colour) {}
void MainComponent::drawTitleText (juce::Graphics&, const juce::String&, const juce::Font&) {}
void MainComponent::drawLogo (juce::Graphics&, int) {}
void MainComponent::drawMakerName (juce::Graphics&, int, const juce::Font&) {}
