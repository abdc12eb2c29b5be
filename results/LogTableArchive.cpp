#include "results/LogTableData.h"
#include "results/UnreadableArchive.h"

namespace
{
const juce::Identifier rootTag ("Log_Table_Data_Archive");
const juce::Identifier headerTag ("TABLE_HEADER");
const juce::Identifier rowsTag ("ROWS");
const juce::Identifier rowTag ("ROW");
const juce::Identifier stateAttribute ("state");

/** The attribute names of a row, which are the names of the record's fields. */
namespace Field
{
const juce::Identifier dateTime ("dateTime");
const juce::Identifier deviceTypeName ("deviceTypeName");
const juce::Identifier deviceName ("deviceName");
const juce::Identifier measurementType ("measurementType");
const juce::Identifier sampleRateHz ("sampleRateHz");
const juce::Identifier bufferSizeSamples ("bufferSizeSamples");
const juce::Identifier deviceInputLatencySamples ("deviceInputLatencySamples");
const juce::Identifier deviceOutputLatencySamples ("deviceOutputLatencySamples");
const juce::Identifier coreAudioDeviceInputLatency ("coreAudioDeviceInputLatency");
const juce::Identifier coreAudioDeviceOutputLatency ("coreAudioDeviceOutputLatency");
const juce::Identifier coreAudioInputSafetyOffset ("coreAudioInputSafetyOffset");
const juce::Identifier coreAudioOutputSafetyOffset ("coreAudioOutputSafetyOffset");
const juce::Identifier coreAudioInputBufferFrameSize ("coreAudioInputBufferFrameSize");
const juce::Identifier coreAudioOutputBufferFrameSize ("coreAudioOutputBufferFrameSize");
const juce::Identifier coreAudioInputStreamLatency ("coreAudioInputStreamLatency");
const juce::Identifier coreAudioOutputStreamLatency ("coreAudioOutputStreamLatency");
const juce::Identifier latencySamples ("latencySamples");
const juce::Identifier returnLevelDb ("returnLevelDb");
const juce::Identifier noiseFloorDb ("noiseFloorDb");
const juce::Identifier correlationFactor ("correlationFactor");
const juce::Identifier validMeasurement ("validMeasurement");
const juce::Identifier deviceRestarted ("deviceRestarted");
const juce::Identifier deviceStopped ("deviceStopped");
const juce::Identifier deviceError ("deviceError");
const juce::Identifier numInputs ("numInputs");
const juce::Identifier numOutputs ("numOutputs");
const juce::Identifier activeInput ("activeInput");
const juce::Identifier bitDepth ("bitDepth");
const juce::Identifier xRunOccurred ("xRunOccurred");
const juce::Identifier suspectResult ("suspectResult");
const juce::Identifier extendedMode ("extendedMode");
const juce::Identifier notes ("notes");
} // namespace Field

/** The first child with that name in any letter case (XmlElement::getChildByName
    asserts on a case mismatch, which an edited archive may well have). */
const juce::XmlElement* findChildIgnoringCase (const juce::XmlElement& parent, const juce::Identifier& name)
{
    for (auto* child : parent.getChildIterator())
        if (child->getTagName().equalsIgnoreCase (name.toString()))
            return child;

    return nullptr;
}

/** Only an exact 1 counts as true: "true", "2" and an absent flag are false. */
bool readFlag (const juce::XmlElement& row, const juce::Identifier& name)
{
    return row.getIntAttribute (name) == 1;
}

float readFloat (const juce::XmlElement& row, const juce::Identifier& name, double valueWhenAbsent)
{
    return (float) row.getDoubleAttribute (name, valueWhenAbsent);
}
} // namespace

std::unique_ptr<juce::XmlElement> LogTableData::createXmlForResult (const RtlResult& r)
{
    auto row = std::make_unique<juce::XmlElement> (rowTag);
    row->setAttribute (Field::dateTime, r.dateTime.toISO8601 (true));
    row->setAttribute (Field::deviceTypeName, r.deviceTypeName);
    row->setAttribute (Field::deviceName, r.deviceName);
    row->setAttribute (Field::measurementType, r.measurementType);
    row->setAttribute (Field::sampleRateHz, r.sampleRateHz);
    row->setAttribute (Field::bufferSizeSamples, r.bufferSizeSamples);
    row->setAttribute (Field::deviceInputLatencySamples, r.deviceInputLatencySamples);
    row->setAttribute (Field::deviceOutputLatencySamples, r.deviceOutputLatencySamples);
    row->setAttribute (Field::coreAudioDeviceInputLatency, r.coreAudioDeviceInputLatency);
    row->setAttribute (Field::coreAudioDeviceOutputLatency, r.coreAudioDeviceOutputLatency);
    row->setAttribute (Field::coreAudioInputSafetyOffset, r.coreAudioInputSafetyOffset);
    row->setAttribute (Field::coreAudioOutputSafetyOffset, r.coreAudioOutputSafetyOffset);
    row->setAttribute (Field::coreAudioInputBufferFrameSize, r.coreAudioInputBufferFrameSize);
    row->setAttribute (Field::coreAudioOutputBufferFrameSize, r.coreAudioOutputBufferFrameSize);
    row->setAttribute (Field::coreAudioInputStreamLatency, r.coreAudioInputStreamLatency);
    row->setAttribute (Field::coreAudioOutputStreamLatency, r.coreAudioOutputStreamLatency);
    row->setAttribute (Field::latencySamples, r.latencySamples);
    row->setAttribute (Field::returnLevelDb, (double) r.returnLevelDb);
    row->setAttribute (Field::noiseFloorDb, (double) r.noiseFloorDb);
    row->setAttribute (Field::correlationFactor, (double) r.correlationFactor);
    row->setAttribute (Field::validMeasurement, r.validMeasurement ? 1 : 0);
    row->setAttribute (Field::deviceRestarted, r.deviceRestarted ? 1 : 0);
    row->setAttribute (Field::deviceStopped, r.deviceStopped ? 1 : 0);
    row->setAttribute (Field::deviceError, r.deviceError ? 1 : 0);
    row->setAttribute (Field::numInputs, r.numInputs);
    row->setAttribute (Field::numOutputs, r.numOutputs);
    row->setAttribute (Field::activeInput, r.activeInput);
    row->setAttribute (Field::bitDepth, r.bitDepth);
    row->setAttribute (Field::xRunOccurred, r.xRunOccurred ? 1 : 0);
    row->setAttribute (Field::suspectResult, r.suspectResult ? 1 : 0);
    row->setAttribute (Field::extendedMode, r.extendedMode ? 1 : 0);
    row->setAttribute (Field::notes, r.notes);
    return row;
}

std::unique_ptr<RtlResult> LogTableData::createResultFromXml (const juce::XmlElement& row)
{
    auto r = std::make_unique<RtlResult>();
    r->dateTime = juce::Time::fromISO8601 (row.getStringAttribute (Field::dateTime));
    r->deviceTypeName = row.getStringAttribute (Field::deviceTypeName);
    r->deviceName = row.getStringAttribute (Field::deviceName);
    r->measurementType = row.getIntAttribute (Field::measurementType);
    r->sampleRateHz = row.getDoubleAttribute (Field::sampleRateHz);
    r->bufferSizeSamples = row.getIntAttribute (Field::bufferSizeSamples);
    r->deviceInputLatencySamples = row.getIntAttribute (Field::deviceInputLatencySamples);
    r->deviceOutputLatencySamples = row.getIntAttribute (Field::deviceOutputLatencySamples);
    r->coreAudioDeviceInputLatency = row.getIntAttribute (Field::coreAudioDeviceInputLatency);
    r->coreAudioDeviceOutputLatency = row.getIntAttribute (Field::coreAudioDeviceOutputLatency);
    r->coreAudioInputSafetyOffset = row.getIntAttribute (Field::coreAudioInputSafetyOffset);
    r->coreAudioOutputSafetyOffset = row.getIntAttribute (Field::coreAudioOutputSafetyOffset);
    r->coreAudioInputBufferFrameSize = row.getIntAttribute (Field::coreAudioInputBufferFrameSize);
    r->coreAudioOutputBufferFrameSize = row.getIntAttribute (Field::coreAudioOutputBufferFrameSize);
    r->coreAudioInputStreamLatency = row.getIntAttribute (Field::coreAudioInputStreamLatency);
    r->coreAudioOutputStreamLatency = row.getIntAttribute (Field::coreAudioOutputStreamLatency);
    r->latencySamples = row.getIntAttribute (Field::latencySamples);
    r->returnLevelDb = readFloat (row, Field::returnLevelDb, -200.0);
    r->noiseFloorDb = readFloat (row, Field::noiseFloorDb, 0.0);
    r->correlationFactor = readFloat (row, Field::correlationFactor, 0.0);
    r->validMeasurement = readFlag (row, Field::validMeasurement);
    r->deviceRestarted = readFlag (row, Field::deviceRestarted);
    r->deviceStopped = readFlag (row, Field::deviceStopped);
    r->deviceError = readFlag (row, Field::deviceError);
    r->numInputs = row.getIntAttribute (Field::numInputs);
    r->numOutputs = row.getIntAttribute (Field::numOutputs);
    r->activeInput = row.getStringAttribute (Field::activeInput);
    r->bitDepth = row.getIntAttribute (Field::bitDepth);
    r->xRunOccurred = readFlag (row, Field::xRunOccurred);
    r->suspectResult = readFlag (row, Field::suspectResult);
    r->extendedMode = readFlag (row, Field::extendedMode);
    r->notes = row.getStringAttribute (Field::notes);
    return r;
}

void LogTableData::loadArchive()
{
    const auto document = juce::XmlDocument (archiveFile).getDocumentElement();

    if (document == nullptr)
    {
        // Whatever the file holds is all the history there is: keep it for the first save.
        unreadableArchivePending = archiveFile.getSize() > 0;
        return;
    }

    if (auto* header = findChildIgnoringCase (*document, headerTag))
        headerState = header->getStringAttribute (stateAttribute);

    if (auto* rowsElement = findChildIgnoringCase (*document, rowsTag))
    {
        rows.clear();

        for (auto* row : rowsElement->getChildIterator())
            if (! row->isTextElement())
                rows.add (createResultFromXml (*row));
    }
}

void LogTableData::saveArchive()
{
    if (unreadableArchivePending)
    {
        if (! keepUnreadableArchiveAside (archiveFile, juce::Time::getCurrentTime()))
            return;

        unreadableArchivePending = false;
    }

    auto header = std::make_unique<juce::XmlElement> (headerTag);
    header->setAttribute (stateAttribute, headerState);

    auto rowsElement = std::make_unique<juce::XmlElement> (rowsTag);

    for (auto* row : rows)
        rowsElement->addChildElement (createXmlForResult (*row).release());

    juce::XmlElement root (rootTag);
    root.addChildElement (header.release());
    root.addChildElement (rowsElement.release());
    root.writeTo (archiveFile);
}
