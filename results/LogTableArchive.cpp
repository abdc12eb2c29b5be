/*
 * Converts the results log to and from its XML archive: a Log_Table_Data_Archive root holding a
 * TABLE_HEADER whose state attribute is the table layout, and ROWS of ROW elements whose
 * attributes are a result's fields. Writing goes through forEachRowAttribute, either into an
 * XmlElement or streamed as text by XmlTextWriter for the saver thread. Reading parses the file,
 * refuses documents of another kind, checks the layout, turns each row into a result, and keeps an
 * unreadable file aside. takeInArchive then merges the contents into the table, and
 * takeInBackgroundLoad hands over what the loader thread read.
 */
#include "core/SafeXml.h"
#include "results/ArchiveTextForms.h"
#include "results/LogTableData.h"
#include "results/UnreadableArchive.h"
#include "results/XmlTextWriter.h"

#include <cmath>
#include <limits>
#include <type_traits>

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
// The reader looks attributes up by these names, so renaming one makes every existing archive read
// that field's default.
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
    return SafeXml::intAttribute (row, name, 0) == 1;
}

/** Narrowed to float; a finite number beyond float's range is held to it, since
    narrowing it would be undefined, while infinities and NaN stay what they are. */
float readFloat (const juce::XmlElement& row, const juce::Identifier& name, double valueWhenAbsent)
{
    const auto value = row.getDoubleAttribute (name, valueWhenAbsent);
    constexpr auto largest = (double) std::numeric_limits<float>::max();
    return std::isfinite (value) ? (float) juce::jlimit (-largest, largest, value) : (float) value;
}

// Compared ignoring case by holdsUnknownElement, as the second argument of contains asks.
const juce::StringArray knownElementNames { rootTag.toString(), headerTag.toString(), rowsTag.toString(), rowTag.toString() };

/** An element of a name that none of our archives uses, anywhere in the document. */
bool holdsUnknownElement (const juce::XmlElement& element)
{
    // The root itself is checked too, not only its descendants.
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

    // A ROWS element that holds at least one element makes the document ours, whatever else it
    // holds. Only when there are no such rows does an unknown element anywhere make it foreign. A
    // root holding just TABLE_HEADER is ours, while one with an empty ROWS and an Other element is
    // foreign.
    return ! hasElementChildren (findChildIgnoringCase (document, rowsTag)) && holdsUnknownElement (document);
}

/** Hands every attribute of a result's row to the visitor, in field order, as the int,
    double, float or text that the archive stores. */
template <typename Visitor>
void forEachRowAttribute (const RtlResult& r, Visitor&& visit)
{
    // This order is the attribute order of every written row, both in createXmlForResult and in
    // createArchiveText.
    visit (Field::dateTime, ArchiveTextForms::iso8601 (r.dateTime));
    visit (Field::deviceTypeName, r.deviceTypeName);
    visit (Field::deviceName, r.deviceName);
    visit (Field::measurementType, r.measurementType);
    visit (Field::sampleRateHz, r.sampleRateHz);
    visit (Field::bufferSizeSamples, r.bufferSizeSamples);
    visit (Field::deviceInputLatencySamples, r.deviceInputLatencySamples);
    visit (Field::deviceOutputLatencySamples, r.deviceOutputLatencySamples);
    visit (Field::coreAudioDeviceInputLatency, r.coreAudioDeviceInputLatency);
    visit (Field::coreAudioDeviceOutputLatency, r.coreAudioDeviceOutputLatency);
    visit (Field::coreAudioInputSafetyOffset, r.coreAudioInputSafetyOffset);
    visit (Field::coreAudioOutputSafetyOffset, r.coreAudioOutputSafetyOffset);
    visit (Field::coreAudioInputBufferFrameSize, r.coreAudioInputBufferFrameSize);
    visit (Field::coreAudioOutputBufferFrameSize, r.coreAudioOutputBufferFrameSize);
    visit (Field::coreAudioInputStreamLatency, r.coreAudioInputStreamLatency);
    visit (Field::coreAudioOutputStreamLatency, r.coreAudioOutputStreamLatency);
    visit (Field::latencySamples, r.latencySamples);
    visit (Field::returnLevelDb, r.returnLevelDb);
    visit (Field::noiseFloorDb, r.noiseFloorDb);
    visit (Field::correlationFactor, r.correlationFactor);
    // Flags are written as 1 or 0, the only forms readFlag turns back into true and false.
    visit (Field::validMeasurement, r.validMeasurement ? 1 : 0);
    visit (Field::deviceRestarted, r.deviceRestarted ? 1 : 0);
    visit (Field::deviceStopped, r.deviceStopped ? 1 : 0);
    visit (Field::deviceError, r.deviceError ? 1 : 0);
    visit (Field::numInputs, r.numInputs);
    visit (Field::numOutputs, r.numOutputs);
    visit (Field::activeInput, r.activeInput);
    visit (Field::bitDepth, r.bitDepth);
    visit (Field::xRunOccurred, r.xRunOccurred ? 1 : 0);
    visit (Field::suspectResult, r.suspectResult ? 1 : 0);
    visit (Field::extendedMode, r.extendedMode ? 1 : 0);
    visit (Field::notes, r.notes);
}
} // namespace

std::unique_ptr<juce::XmlElement> LogTableData::createXmlForResult (const RtlResult& result)
{
    auto row = std::make_unique<juce::XmlElement> (rowTag);
    // The branch is chosen at compile time from each field's decayed type, so doubles and floats
    // get the archive's round-trip forms and everything else JUCE's own.
    forEachRowAttribute (result, [&row] (const juce::Identifier& name, const auto& value)
                         {
                             using Value = std::decay_t<decltype (value)>;

                             // In the archive's own forms, which read back as they were written.
                             if constexpr (std::is_same_v<Value, double>)
                                 row->setAttribute (name, ArchiveTextForms::xmlDouble (value));
                             else if constexpr (std::is_same_v<Value, float>)
                                 row->setAttribute (name, ArchiveTextForms::xmlFloat (value));
                             else
                                 row->setAttribute (name, value); });
    return row;
}

std::unique_ptr<RtlResult> LogTableData::createResultFromXml (const juce::XmlElement& row)
{
    auto r = std::make_unique<RtlResult>();
    // A missing or malformed date reads as time 0, since timeFromIso8601 returns the default time
    // for an empty or invalid text.
    r->dateTime = ArchiveTextForms::timeFromIso8601 (row.getStringAttribute (Field::dateTime));
    r->deviceTypeName = row.getStringAttribute (Field::deviceTypeName);
    r->deviceName = row.getStringAttribute (Field::deviceName);
    r->measurementType = SafeXml::intAttribute (row, Field::measurementType, 0);
    r->sampleRateHz = row.getDoubleAttribute (Field::sampleRateHz);
    r->bufferSizeSamples = SafeXml::intAttribute (row, Field::bufferSizeSamples, 0);
    r->deviceInputLatencySamples = SafeXml::intAttribute (row, Field::deviceInputLatencySamples, 0);
    r->deviceOutputLatencySamples = SafeXml::intAttribute (row, Field::deviceOutputLatencySamples, 0);
    r->coreAudioDeviceInputLatency = SafeXml::intAttribute (row, Field::coreAudioDeviceInputLatency, 0);
    r->coreAudioDeviceOutputLatency = SafeXml::intAttribute (row, Field::coreAudioDeviceOutputLatency, 0);
    r->coreAudioInputSafetyOffset = SafeXml::intAttribute (row, Field::coreAudioInputSafetyOffset, 0);
    r->coreAudioOutputSafetyOffset = SafeXml::intAttribute (row, Field::coreAudioOutputSafetyOffset, 0);
    r->coreAudioInputBufferFrameSize = SafeXml::intAttribute (row, Field::coreAudioInputBufferFrameSize, 0);
    r->coreAudioOutputBufferFrameSize = SafeXml::intAttribute (row, Field::coreAudioOutputBufferFrameSize, 0);
    r->coreAudioInputStreamLatency = SafeXml::intAttribute (row, Field::coreAudioInputStreamLatency, 0);
    r->coreAudioOutputStreamLatency = SafeXml::intAttribute (row, Field::coreAudioOutputStreamLatency, 0);
    r->latencySamples = SafeXml::intAttribute (row, Field::latencySamples, 0);
    // An absent return level reads as -200, while an absent noise floor or correlation reads as 0.
    r->returnLevelDb = readFloat (row, Field::returnLevelDb, -200.0);
    r->noiseFloorDb = readFloat (row, Field::noiseFloorDb, 0.0);
    r->correlationFactor = readFloat (row, Field::correlationFactor, 0.0);
    r->validMeasurement = readFlag (row, Field::validMeasurement);
    r->deviceRestarted = readFlag (row, Field::deviceRestarted);
    r->deviceStopped = readFlag (row, Field::deviceStopped);
    r->deviceError = readFlag (row, Field::deviceError);
    r->numInputs = SafeXml::intAttribute (row, Field::numInputs, 0);
    r->numOutputs = SafeXml::intAttribute (row, Field::numOutputs, 0);
    // Written as given by the record, so it is read back as text rather than as a number.
    r->activeInput = row.getStringAttribute (Field::activeInput);
    r->bitDepth = SafeXml::intAttribute (row, Field::bitDepth, 0);
    r->xRunOccurred = readFlag (row, Field::xRunOccurred);
    r->suspectResult = readFlag (row, Field::suspectResult);
    r->extendedMode = readFlag (row, Field::extendedMode);
    r->notes = row.getStringAttribute (Field::notes);
    return r;
}

LogTableData::ArchiveContents LogTableData::readArchive (const juce::File& archive)
{
    // readArchiveContents does the reading, and this adds the keeping aside, recording in contents
    // whether it worked and where the copy went.
    auto contents = readArchiveContents (archive);

    // Whatever the file holds is all the history there is: a copy of it is kept at once.
    if (! contents.readable)
        contents.keptAside = keepUnreadableArchiveAside (archive, juce::Time::getCurrentTime(), contents.problem, &contents.keptCopy);

    return contents;
}

LogTableData::ArchiveContents LogTableData::readArchiveContents (const juce::File& archive)
{
    ArchiveContents contents;
    const auto reading = SafeXml::readFile (archive, SafeXml::anySize);

    // With no document parsed, hasHeader and hasRows stay false, so takeInArchive leaves the
    // table's layout and rows as they are.
    if (reading.root == nullptr)
    {
        contents.readable = ! reading.isUnreadable();
        contents.problem = reading.problem;
        return contents;
    }

    const auto& document = *reading.root;

    // Nothing of a foreign document is read, and marking it unreadable makes readArchive keep it
    // aside before any save overwrites it.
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

    // The first ROWS in any letter case is used, and every element child becomes a result whatever
    // its tag name, with missing attributes taking their defaults.
    if (auto* rowsElement = findChildIgnoringCase (document, rowsTag))
    {
        contents.hasRows = true;

        for (auto* row : rowsElement->getChildIterator())
            if (! row->isTextElement())
                contents.rows.push_back (createResultFromXml (*row));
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

    // Without a header in the archive, the table keeps the layout it already has.
    if (contents.hasHeader)
        headerState = contents.headerState;

    if (contents.hasRows)
    {
        // Results added while the archive was read stay, and take their places among its rows.
        const bool resultsAdded = ! rows.empty();
        // After the swap, rows holds the archive's rows and contents.rows the results logged
        // during the load, which are then appended. With 10 archived rows and 2 new results, the
        // table holds the 10 followed by the 2, and is then sorted because new results were
        // present.
        rows.swap (contents.rows);
        rows.insert (rows.end(), contents.rows.begin(), contents.rows.end());

        // The archive's own order is not taken as matching the table's sort.
        rowsInSortOrder = false;

        if (resultsAdded)
            sortRows (sortColumnIndex, sortForwards);
    }
}

void LogTableData::takeInBackgroundLoad()
{
    // Joining first means the loader has finished before its result is read; the lock then guards
    // the hand-over itself.
    if (loader.joinable())
        loader.join();

    std::unique_ptr<ArchiveContents> contents;
    {
        const std::lock_guard<std::mutex> guard (loadedLock);
        contents = std::move (loadedContents);
    }

    // The move leaves loadedContents null, so a second call, or one made when the loader produced
    // nothing, returns here.
    if (contents == nullptr)
        return;

    takeInArchive (std::move (*contents));
    loaded = true;

    // A save asked for before the archive was taken in is made now, so its snapshot holds the
    // archive's rows as well.
    if (saveAskedFor)
        snapshotCall.trigger();

    if (onLoaded != nullptr)
        onLoaded();
}

std::string LogTableData::createArchiveText (const ArchiveSnapshot& snapshot, ArchiveSaver::Progress& progress)
{
    // A row takes about 900 bytes; a row with long notes only makes the text grow once more.
    constexpr size_t bytesPerRow = 1024;
    // The buffer size is a guess that only saves reallocations. A 2,000-byte layout and 100 rows
    // reserve 2000 + 101 × 1024 = 105,424 bytes.
    XmlTextWriter xml (snapshot.headerState.getNumBytesAsUTF8() + (snapshot.rows.size() + 1) * bytesPerRow);
    xml.startElement (rootTag);

    xml.startElement (headerTag);
    xml.addAttribute (stateAttribute, snapshot.headerState);
    xml.endElement();

    xml.startElement (rowsTag);

    for (const auto& row : snapshot.rows)
    {
        xml.startElement (rowTag);
        // The names and field order match createXmlForResult, so createResultFromXml reads either
        // output.
        forEachRowAttribute (*row, [&xml] (const juce::Identifier& name, const auto& value)
                             { xml.addAttribute (name, value); });
        xml.endElement();
        // Counting each row lets waitUntilWritten see a long render as progress, not as a stall.
        ++progress;
    }

    // These close ROWS and then the root, in the reverse of the order they were opened.
    xml.endElement();
    xml.endElement();
    return xml.takeText();
}
