#include "core/SafeXml.h"
#include "results/ArchiveTextForms.h"
#include "results/LogTableData.h"
#include "results/UnreadableArchive.h"
#include "results/XmlTextWriter.h"

#include <cmath>
#include <limits>
#include <tuple>
#include <type_traits>

namespace
{
const juce::Identifier rootTag ("Log_Table_Data_Archive");
const juce::Identifier headerTag ("TABLE_HEADER");
const juce::Identifier rowsTag ("ROWS");
const juce::Identifier rowTag ("ROW");
const juce::Identifier stateAttribute ("state");

/** The first child with that name in any letter case (XmlElement::getChildByName
    asserts on a case mismatch, which an edited archive may well have). */
const juce::XmlElement* findChildIgnoringCase (const juce::XmlElement& parent, const juce::Identifier& name)
{
    for (auto* child : parent.getChildIterator())
        if (child->getTagName().equalsIgnoreCase (name.toString()))
            return child;

    return nullptr;
}

const juce::StringArray knownElementNames { rootTag.toString(), headerTag.toString(), rowsTag.toString(), rowTag.toString() };

/** An element of a name that none of our archives uses, anywhere in the document. */
bool holdsUnknownElement (const juce::XmlElement& element)
{
    if (! knownElementNames.contains (element.getTagName(), true))
        return true;

    for (auto* child : element.getChildIterator())
        if (! child->isTextElement() && holdsUnknownElement (*child))
            return true;

    return false;
}

bool hasElementChildren (const juce::XmlElement* element)
{
    if (element != nullptr)
        for (auto* child : element->getChildIterator())
            if (! child->isTextElement())
                return true;

    return false;
}

/** Another layout or another program's XML, whose content the archive of this program
    would silently drop at its first save. */
bool isForeignDocument (const juce::XmlElement& document)
{
    if (! document.getTagName().equalsIgnoreCase (rootTag.toString()))
        return true;

    return ! hasElementChildren (findChildIgnoringCase (document, rowsTag)) && holdsUnknownElement (document);
}

/** One field of the record as an attribute of its archive row: the attribute's name (the
    field's own), where the field is, and what reading gives when the attribute is absent. */
template <typename Value>
struct RowField
{
    juce::Identifier name;
    Value RtlResult::*member;
    Value valueWhenAbsent {};
};

template <typename Value>
RowField<Value> field (const char* name, Value RtlResult::*member, Value valueWhenAbsent = {})
{
    return { juce::Identifier (name), member, valueWhenAbsent };
}

/** Every attribute of a row, in the order the archive writes them. Reading takes the
    defaults of older archives, which are not all those of a new record. */
const auto rowFields = std::make_tuple (field ("dateTime", &RtlResult::dateTime),
                                        field ("deviceTypeName", &RtlResult::deviceTypeName),
                                        field ("deviceName", &RtlResult::deviceName),
                                        field ("measurementType", &RtlResult::measurementType),
                                        field ("sampleRateHz", &RtlResult::sampleRateHz),
                                        field ("bufferSizeSamples", &RtlResult::bufferSizeSamples),
                                        field ("deviceInputLatencySamples", &RtlResult::deviceInputLatencySamples),
                                        field ("deviceOutputLatencySamples", &RtlResult::deviceOutputLatencySamples),
                                        field ("coreAudioDeviceInputLatency", &RtlResult::coreAudioDeviceInputLatency),
                                        field ("coreAudioDeviceOutputLatency", &RtlResult::coreAudioDeviceOutputLatency),
                                        field ("coreAudioInputSafetyOffset", &RtlResult::coreAudioInputSafetyOffset),
                                        field ("coreAudioOutputSafetyOffset", &RtlResult::coreAudioOutputSafetyOffset),
                                        field ("coreAudioInputBufferFrameSize", &RtlResult::coreAudioInputBufferFrameSize),
                                        field ("coreAudioOutputBufferFrameSize", &RtlResult::coreAudioOutputBufferFrameSize),
                                        field ("coreAudioInputStreamLatency", &RtlResult::coreAudioInputStreamLatency),
                                        field ("coreAudioOutputStreamLatency", &RtlResult::coreAudioOutputStreamLatency),
                                        field ("latencySamples", &RtlResult::latencySamples),
                                        field ("returnLevelDb", &RtlResult::returnLevelDb, -200.0f),
                                        field ("noiseFloorDb", &RtlResult::noiseFloorDb),
                                        field ("correlationFactor", &RtlResult::correlationFactor),
                                        field ("validMeasurement", &RtlResult::validMeasurement),
                                        field ("deviceRestarted", &RtlResult::deviceRestarted),
                                        field ("deviceStopped", &RtlResult::deviceStopped),
                                        field ("deviceError", &RtlResult::deviceError),
                                        field ("numInputs", &RtlResult::numInputs),
                                        field ("numOutputs", &RtlResult::numOutputs),
                                        field ("activeInput", &RtlResult::activeInput),
                                        field ("bitDepth", &RtlResult::bitDepth),
                                        field ("xRunOccurred", &RtlResult::xRunOccurred),
                                        field ("suspectResult", &RtlResult::suspectResult),
                                        field ("extendedMode", &RtlResult::extendedMode),
                                        field ("notes", &RtlResult::notes));

/** Calls the function with every field of the table, in order. */
template <typename Function>
void forEachRowField (Function&& function)
{
    std::apply ([&function] (const auto&... fields)
                { (function (fields), ...); },
                rowFields);
}

/** A time as the archive's ISO 8601 text; flags as 1 or 0; numbers in the archive's forms
    (which XmlTextWriter writes) and texts as they are. */
template <typename Value>
void writeField (XmlTextWriter& xml, const RowField<Value>& field, const RtlResult& result)
{
    const auto& value = result.*field.member;

    if constexpr (std::is_same_v<Value, juce::Time>)
        xml.addAttribute (field.name, ArchiveTextForms::iso8601 (value));
    else if constexpr (std::is_same_v<Value, bool>)
        xml.addAttribute (field.name, value ? 1 : 0);
    else
        xml.addAttribute (field.name, value);
}

/** An unreadable or absent time is the time 0, which is also a record's default. */
void readField (const juce::XmlElement& row, const RowField<juce::Time>& field, RtlResult& result)
{
    result.*field.member = ArchiveTextForms::timeFromIso8601 (row.getStringAttribute (field.name));
}

void readField (const juce::XmlElement& row, const RowField<juce::String>& field, RtlResult& result)
{
    result.*field.member = row.getStringAttribute (field.name, field.valueWhenAbsent);
}

void readField (const juce::XmlElement& row, const RowField<int>& field, RtlResult& result)
{
    result.*field.member = SafeXml::intAttribute (row, field.name, field.valueWhenAbsent);
}

void readField (const juce::XmlElement& row, const RowField<double>& field, RtlResult& result)
{
    result.*field.member = row.getDoubleAttribute (field.name, field.valueWhenAbsent);
}

/** Narrowed to float; a finite number beyond float's range is held to it, since
    narrowing it would be undefined, while infinities and NaN stay what they are. */
void readField (const juce::XmlElement& row, const RowField<float>& field, RtlResult& result)
{
    const auto value = row.getDoubleAttribute (field.name, (double) field.valueWhenAbsent);
    constexpr auto largest = (double) std::numeric_limits<float>::max();
    result.*field.member = std::isfinite (value) ? (float) juce::jlimit (-largest, largest, value) : (float) value;
}

/** Only an exact 1 counts as true: "true", "2" and an absent flag are false. */
void readField (const juce::XmlElement& row, const RowField<bool>& field, RtlResult& result)
{
    result.*field.member = SafeXml::intAttribute (row, field.name, field.valueWhenAbsent ? 1 : 0) == 1;
}

/** A result read from an archive row; absent attributes take the archive's defaults. */
std::unique_ptr<RtlResult> createResultFromXml (const juce::XmlElement& row)
{
    auto result = std::make_unique<RtlResult>();
    forEachRowField ([&row, &result] (const auto& field)
                     { readField (row, field, *result); });
    return result;
}
} // namespace

LogTableData::ArchiveContents LogTableData::readArchive (const juce::File& archive, const std::atomic<bool>& stopRequested)
{
    auto contents = readArchiveContents (archive, stopRequested);

    // Whatever the file holds is all the history there is: a copy of it is kept at once.
    if (! contents.stopped && ! contents.readable)
        contents.keptAside = keepUnreadableArchiveAside (archive, juce::Time::getCurrentTime(), contents.problem, &contents.keptCopy);

    return contents;
}

LogTableData::ArchiveContents LogTableData::readArchiveContents (const juce::File& archive, const std::atomic<bool>& stopRequested)
{
    ArchiveContents contents;
    const auto reading = SafeXml::readFile (archive, SafeXml::anySize);

    if (reading.root == nullptr)
    {
        contents.readable = ! reading.isUnreadable();
        contents.problem = reading.problem;
        return contents;
    }

    const auto& document = *reading.root;

    if (isForeignDocument (document))
    {
        contents.readable = false;
        contents.problem = "is no archive of this program";
        return contents;
    }

    if (auto* header = findChildIgnoringCase (document, headerTag))
    {
        contents.hasHeader = true;
        contents.headerState = header->getStringAttribute (stateAttribute);

        // The layout is read as XML once more by the table; one that could hang that
        // reader is dropped, and the file that held it kept.
        if (const auto layout = SafeXml::readText (contents.headerState, maximumHeaderStateBytes); layout.verdict == SafeXml::Verdict::refused)
        {
            contents.headerState.clear();
            contents.readable = false;
            contents.problem = "its table layout " + layout.problem;
        }
    }

    if (auto* rowsElement = findChildIgnoringCase (document, rowsTag))
    {
        contents.hasRows = true;

        for (auto* row : rowsElement->getChildIterator())
        {
            if (stopRequested)
            {
                ArchiveContents stopped;
                stopped.stopped = true;
                return stopped;
            }

            if (! row->isTextElement())
                contents.rows.push_back (createResultFromXml (*row));
        }
    }

    return contents;
}

void LogTableData::takeInArchive (ArchiveContents contents)
{
    if (! contents.readable)
    {
        unreadableArchiveProblem = contents.problem;
        unreadableArchiveCopy = contents.keptCopy;

        // Until a copy is kept, no save may replace the archive.
        if (! contents.keptAside)
            saver.keepAsideBeforeFirstSave (contents.problem);
    }

    // A layout that the user chose while the archive loaded stays.
    if (contents.hasHeader && headerState.isEmpty())
        headerState = contents.headerState;

    // A Clear while the archive loaded cleared its rows too; results added meanwhile stay,
    // and take their places among its rows.
    if (contents.hasRows && ! clearedWhileLoading)
    {
        const bool resultsAdded = ! rows.empty();
        rows.insert (rows.begin(), contents.rows.begin(), contents.rows.end());
        rowsInSortOrder = false;

        if (resultsAdded)
            sortRows (sortColumnIndex, sortForwards);
    }

    clearedWhileLoading = false;
}

void LogTableData::takeInBackgroundLoad()
{
    if (loader.joinable())
        loader.join();

    std::unique_ptr<ArchiveContents> contents;
    {
        const std::lock_guard<std::mutex> guard (loadedLock);
        contents = std::move (loadedContents);
    }

    if (contents == nullptr || contents->stopped)
        return;

    takeInArchive (std::move (*contents));
    loaded = true;

    if (saveAskedFor)
        snapshotCall.trigger();

    if (onLoaded != nullptr)
        onLoaded();
}

void LogTableData::endLoad()
{
    if (! loader.joinable())
        return;

    if (saveAskedFor)
    {
        loader.join();
        takeInBackgroundLoad();
        return;
    }

    // Without a change meanwhile the archive already holds everything: the rows need not
    // come in, and nothing more is saved.
    stopLoading = true;
    loader.join();
    {
        const std::lock_guard<std::mutex> guard (loadedLock);
        loadedContents = nullptr;
    }

    juce::Logger::writeToLog ("Results archive's load stopped, as nothing had changed; the archive stays as it is");
}

std::string LogTableData::createArchiveText (const ArchiveSnapshot& snapshot, ArchiveSaver::Progress& progress)
{
    // A row takes about 900 bytes; a row with long notes only makes the text grow once more.
    constexpr size_t bytesPerRow = 1024;
    XmlTextWriter xml (snapshot.headerState.getNumBytesAsUTF8() + (snapshot.rows.size() + 1) * bytesPerRow);
    xml.startElement (rootTag);

    xml.startElement (headerTag);
    xml.addAttribute (stateAttribute, snapshot.headerState);
    xml.endElement();

    xml.startElement (rowsTag);

    for (const auto& row : snapshot.rows)
    {
        xml.startElement (rowTag);
        forEachRowField ([&xml, &row] (const auto& field)
                         { writeField (xml, field, *row); });
        xml.endElement();
        ++progress;
    }

    xml.endElement();
    xml.endElement();
    return xml.takeText();
}
