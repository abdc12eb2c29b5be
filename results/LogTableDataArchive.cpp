#include "core/LeadingNumber.h"
#include "core/SafeXml.h"
#include "results/ArchiveTextForms.h"
#include "results/LogTableData.h"
#include "results/UnreadableArchive.h"
#include "results/XmlTextWriter.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <tuple>
#include <type_traits>
#include <unordered_set>

namespace
{
const juce::Identifier rootTag ("Log_Table_Data_Archive");
const juce::Identifier headerTag ("TABLE_HEADER");
const juce::Identifier rowsTag ("ROWS");
const juce::Identifier rowTag ("ROW");
const juce::Identifier stateAttribute ("state");

const juce::Identifier knownElementNames[] { rootTag, headerTag, rowsTag, rowTag };

bool hasName (const char* name, const juce::Identifier& wanted)
{
    return juce::CharPointer_UTF8 (name).compareIgnoreCase (wanted.getCharPointer()) == 0;
}

bool isKnownElementName (const char* name)
{
    return std::any_of (std::begin (knownElementNames), std::end (knownElementNames), [name] (const juce::Identifier& known)
                        { return hasName (name, known); });
}

/** One field of the record as an attribute of its archive row: the attribute's name (the
    field's own), where the field is, and what reading gives when the attribute is absent. */
template <typename Value>
struct RowField
{
    juce::Identifier name;
    Value RtlResult::*member;
    Value valueWhenAbsent {};
    /** For a text that many rows repeat (a device's, its type's or a channel's name):
        rows read from the archive share one string for equal texts. */
    bool isRepeated = false;
};

template <typename Value>
RowField<Value> field (const char* name, Value RtlResult::*member, Value valueWhenAbsent = {})
{
    return { juce::Identifier (name), member, valueWhenAbsent };
}

RowField<juce::String> repeatedText (const char* name, juce::String RtlResult::*member)
{
    return { juce::Identifier (name), member, {}, true };
}

/** Every attribute of a row, in the order the archive writes them. Reading takes the
    defaults of older archives, which are not all those of a new record. */
const auto rowFields = std::make_tuple (field ("dateTime", &RtlResult::dateTime),
                                        repeatedText ("deviceTypeName", &RtlResult::deviceTypeName),
                                        repeatedText ("deviceName", &RtlResult::deviceName),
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
                                        repeatedText ("activeInput", &RtlResult::activeInput),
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

/** Equal texts read from one archive share one string. */
class TextPool
{
public:
    juce::String get (const char* utf8) { return *texts.emplace (juce::CharPointer_UTF8 (utf8)).first; }

private:
    std::unordered_set<juce::String> texts;
};

/** An unreadable time is the time 0, which is also a record's default. */
void readValue (const char* text, const RowField<juce::Time>&, juce::Time& value, TextPool&)
{
    value = ArchiveTextForms::timeFromIso8601 (juce::CharPointer_UTF8 (text));
}

void readValue (const char* text, const RowField<juce::String>& field, juce::String& value, TextPool& pool)
{
    value = field.isRepeated ? pool.get (text) : juce::String (juce::CharPointer_UTF8 (text));
}

void readValue (const char* text, const RowField<int>&, int& value, TextPool&)
{
    value = readLeadingInt (juce::CharPointer_UTF8 (text));
}

/** As juce::XmlElement::getDoubleAttribute reads it: 0 for a text that is not a number. */
void readValue (const char* text, const RowField<double>&, double& value, TextPool&)
{
    value = juce::CharacterFunctions::getDoubleValue (juce::CharPointer_UTF8 (text));
}

/** Narrowed to float; a finite number beyond float's range is held to it, since
    narrowing it would be undefined, while infinities and NaN stay what they are. */
void readValue (const char* text, const RowField<float>&, float& value, TextPool&)
{
    const auto number = juce::CharacterFunctions::getDoubleValue (juce::CharPointer_UTF8 (text));
    constexpr auto largest = (double) std::numeric_limits<float>::max();
    value = std::isfinite (number) ? (float) juce::jlimit (-largest, largest, number) : (float) number;
}

/** Only an exact 1 counts as true: "true" and "2" are false. */
void readValue (const char* text, const RowField<bool>&, bool& value, TextPool&)
{
    value = readLeadingInt (juce::CharPointer_UTF8 (text)) == 1;
}

/** Reads one attribute of a row into its field of the record. */
struct FieldReader
{
    const char* name;
    std::function<void (const char* text, RtlResult& result, TextPool& pool)> read;
};

constexpr size_t numRowFields = std::tuple_size_v<decltype (rowFields)>;

std::array<FieldReader, numRowFields> makeFieldReaders()
{
    std::array<FieldReader, numRowFields> readers;
    size_t index = 0;
    forEachRowField ([&readers, &index] (const auto& field)
                     { readers[index++] = { field.name.getCharPointer().getAddress(), [&field] (const char* text, RtlResult& result, TextPool& pool)
                                            { readValue (text, field, result.*field.member, pool); } }; });
    return readers;
}

const auto fieldReaders = makeFieldReaders();

/** A record whose every field holds what an absent attribute gives, which is not always
    the default of a new record. */
RtlResult makeRecordOfAbsentAttributes()
{
    RtlResult result;
    forEachRowField ([&result] (const auto& field)
                     { result.*field.member = field.valueWhenAbsent; });
    return result;
}

const auto recordOfAbsentAttributes = makeRecordOfAbsentAttributes();

/** Reads the archive's elements as they come: the first header's layout and, from the
    first "ROWS", one record per child element, read from its start tag and added to the
    rows as the element ends; the names of elements compared in any letter case, those of
    attributes exactly. */
class ArchiveReader final : public SafeXml::ElementHandler
{
public:
    ArchiveReader (const std::atomic<bool>& stopRequestedToUse, std::atomic<juce::uint64>* rowsReadToCount)
        : stopRequested (stopRequestedToUse), rowsRead (rowsReadToCount)
    {
    }

    bool startElement (const char* name, const char* const* attributes) override
    {
        ++depth;

        if (depth == 1 && ! hasName (name, rootTag))
        {
            isForeign = true;
            return false;
        }

        holdsUnknownElement = holdsUnknownElement || ! isKnownElementName (name);

        if (depth == 2 && ! hasHeader && hasName (name, headerTag))
        {
            hasHeader = true;
            headerState = findAttribute (attributes, stateAttribute);
        }
        else if (depth == 2 && ! hasRows && hasName (name, rowsTag))
        {
            hasRows = true;
            inRows = true;
        }
        else if (depth == 3 && inRows)
        {
            row = readRow (attributes);
        }

        return true;
    }

    bool endElement() override
    {
        if (depth == 3 && inRows)
        {
            rows.push_back (std::make_shared<const RtlResult> (std::move (row)));

            if (rowsRead != nullptr)
                ++*rowsRead;

            if (stopRequested.load())
            {
                isStopped = true;
                return false;
            }
        }
        else if (depth == 2)
        {
            inRows = false;
        }

        --depth;
        return true;
    }

    bool text (const char*, size_t) override { return true; }

    /** Another layout or another program's XML, whose content the archive of this
        program would silently drop at its first save: another root, or ours holding
        elements of its own but no rows element. Beside the rows element, other elements
        are ignored, however many rows it holds. */
    bool isForeignDocument() const noexcept { return isForeign || (! hasRows && holdsUnknownElement); }

    bool wasStopped() const noexcept { return isStopped; }
    bool foundHeader() const noexcept { return hasHeader; }
    const juce::String& getHeaderState() const noexcept { return headerState; }
    bool foundRows() const noexcept { return hasRows; }
    std::vector<SharedResult> takeRows() noexcept { return std::move (rows); }

private:
    static juce::String findAttribute (const char* const* attributes, const juce::Identifier& name)
    {
        for (auto* const* attribute = attributes; *attribute != nullptr; attribute += 2)
            if (name == juce::StringRef (juce::CharPointer_UTF8 (attribute[0])))
                return juce::CharPointer_UTF8 (attribute[1]);

        return {};
    }

    /** The fields come in the table's order, so the next one is looked at first. */
    RtlResult readRow (const char* const* attributes)
    {
        auto result = recordOfAbsentAttributes;
        size_t next = 0;

        for (auto* const* attribute = attributes; *attribute != nullptr; attribute += 2)
        {
            for (size_t tried = 0; tried < numRowFields; ++tried, next = (next + 1) % numRowFields)
            {
                if (std::strcmp (fieldReaders[next].name, attribute[0]) == 0)
                {
                    fieldReaders[next].read (attribute[1], result, pool);
                    next = (next + 1) % numRowFields;
                    break;
                }
            }
        }

        return result;
    }

    const std::atomic<bool>& stopRequested;
    std::atomic<juce::uint64>* const rowsRead;
    bool isStopped = false;
    bool hasHeader = false;
    juce::String headerState;
    bool hasRows = false;
    std::vector<SharedResult> rows;
    int depth = 0;
    bool isForeign = false;
    bool holdsUnknownElement = false;
    bool inRows = false;
    RtlResult row;
    TextPool pool;
};
} // namespace

SafeXml::Reading LogTableData::readHeaderLayout (const juce::String& layoutText)
{
    constexpr juce::int64 maximumLayoutBytes = juce::int64 { 64 } * 1024;
    return SafeXml::readText (layoutText, maximumLayoutBytes);
}

LogTableData::ArchiveContents LogTableData::readArchive (const juce::File& archive, const std::atomic<bool>& stopRequested, std::atomic<juce::uint64>* rowsRead)
{
    auto contents = readArchiveContents (archive, stopRequested, rowsRead);

    // Whatever the file holds is all the history there is: it is kept aside at once.
    if (! contents.stopped && ! contents.readable)
        contents.keptAside = keepUnreadableArchiveAside (archive, juce::Time::getCurrentTime(), contents.problem, &contents.keptCopy);

    return contents;
}

LogTableData::ArchiveContents LogTableData::readArchiveContents (const juce::File& archive, const std::atomic<bool>& stopRequested, std::atomic<juce::uint64>* rowsRead)
{
    ArchiveContents contents;
    ArchiveReader reader (stopRequested, rowsRead);
    const auto reading = SafeXml::streamFile (archive, SafeXml::anySize, reader);

    if (reader.wasStopped())
    {
        contents.stopped = true;
        return contents;
    }

    if (reader.isForeignDocument() && ! reading.isUnreadable())
    {
        contents.readable = false;
        contents.problem = "is no archive of this program";
        return contents;
    }

    if (reading.verdict != SafeXml::Verdict::parsed)
    {
        contents.readable = ! reading.isUnreadable();
        contents.problem = reading.problem;
        return contents;
    }

    if (reader.foundHeader())
    {
        contents.hasHeader = true;
        contents.headerState = reader.getHeaderState();

        // The layout is read as XML once more by the table; one that could hang that
        // reader is dropped, and the file that held it kept.
        if (const auto layout = readHeaderLayout (contents.headerState); layout.verdict == SafeXml::Verdict::refused)
        {
            contents.headerState.clear();
            contents.readable = false;
            contents.problem = "its table layout " + layout.problem;
        }
    }

    contents.hasRows = reader.foundRows();
    contents.rows = reader.takeRows();
    return contents;
}

void LogTableData::writeArchiveText (const ArchiveSnapshot& snapshot, ArchiveSaver::Progress& progress, const FileReplacement::Output& output)
{
    XmlTextWriter xml (output);
    xml.startElement (rootTag);

    xml.startElement (headerTag);
    xml.addAttribute (stateAttribute, snapshot.headerState);
    xml.endElement();

    xml.startElement (rowsTag);

    for (const auto& row : snapshot.rows)
    {
        if (xml.hasFailed())
            return;

        xml.startElement (rowTag);
        forEachRowField ([&xml, &row] (const auto& field)
                         { writeField (xml, field, *row); });
        xml.endElement();
        ++progress;
    }

    xml.endElement();
    xml.endElement();
    xml.finish();
}
