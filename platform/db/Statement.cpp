/*
 * Wraps one prepared Firebird statement. The constructor rewrites each ":NAME" to "?", registers
 * the statement with the attachment and prepares it. Values bound by name wait as variants until
 * execute. execute lays out an input message to fit their kinds, then opens a cursor or runs the
 * statement once. Rows land in one output buffer whose per-column layout prepare records. The
 * typed readers convert from whatever wire type a column has. The order is: bind, execute, fetch
 * until false, and read columns only while a row is current. release frees the cursor, statement
 * and metadata, and execute prepares again when the statement is gone.
 */
#include "platform/db/Statement.h"

#include "platform/db/Attachment.h"
#include "platform/db/FbApi.h"
#include "platform/db/Transaction.h"

#include <cstring>
#include <limits>

namespace corvelane::fb {

using namespace Firebird;
using detail::Status;

namespace {

// The character-set number given to text bound to a parameter that is not text. bytesPerCharacter
// below counts this same number as UTF8.
constexpr unsigned kCharsetUtf8 = 4;

std::string upper(std::string_view name) {
    std::string result(name);
    for (char& c : result)
        c = char(std::toupper(static_cast<unsigned char>(c)));
    return result;
}

// Rounds a text length up to a power of two, from 32 up to a cap of 32765, so that texts of
// similar lengths share one layout and buildInput does not rebuild it. A 40-byte text gets 64 and
// a 20000-byte text gets 32765. A text longer than 32765 bytes keeps its own length.
unsigned roundUpLength(unsigned bytes) {
    unsigned length = 32;
    while (length < bytes && length < 32765)
        length *= 2;
    return std::max(std::min(length, 32765u), bytes);
}

// A decimal as it goes on the wire: with the decimals of the exact numeric it is bound to
// when it has fewer, so that every value of a column travels in one layout. Scaling up is
// exact; a value too large to scale keeps its own.
Decimal wireDecimal(const Decimal& value, const auto& field) {
    // Firebird stores a scaled integer's scale as a negative number. A Decimal(125, 1), which is
    // 12.5, bound to NUMERIC(12,2) gives scale 2 and is sent as 1250 with two decimals. Floats,
    // text and scales past 18 leave the value as it is.
    const bool exact = field.type == SQL_SHORT || field.type == SQL_LONG || field.type == SQL_INT64;
    const int scale = -field.scale;
    if (!exact || scale <= value.scale || scale > 18)
        return value;
    std::int64_t units = value.units;
    // Each step first checks that multiplying by 10 stays within int64. On overflow the unscaled
    // value is returned, with its own layout.
    for (int s = value.scale; s < scale; ++s) {
        if (units > std::numeric_limits<std::int64_t>::max() / 10 ||
            units < std::numeric_limits<std::int64_t>::min() / 10)
            return value;
        units *= 10;
    }
    return Decimal(units, scale);
}

ISC_DATE encodeDate(const QDate& d) {
    return detail::util()->encodeDate(unsigned(d.year()), unsigned(d.month()), unsigned(d.day()));
}

// Firebird counts time fractions in ten-thousandths of a second, so milliseconds are multiplied by
// 10.
ISC_TIME encodeTime(const QTime& t) {
    return detail::util()->encodeTime(unsigned(t.hour()), unsigned(t.minute()), unsigned(t.second()),
                                      unsigned(t.msec()) * 10);
}

QDate decodeDate(ISC_DATE value) {
    unsigned y = 0, m = 0, d = 0;
    detail::util()->decodeDate(value, &y, &m, &d);
    return QDate(int(y), int(m), int(d));
}

// Dividing by 10 turns ten-thousandths back into milliseconds and drops the last digit.
QTime decodeTime(ISC_TIME value) {
    unsigned h = 0, m = 0, s = 0, f = 0;
    detail::util()->decodeTime(value, &h, &m, &s, &f);
    return QTime(int(h), int(m), int(s), int(f / 10));
}

using Kind = Statement::ColumnDescription::Kind;

// Callers pass the type with its low (nullable) bit cleared. Scaled integers count as Numeric, and
// text BLOBs (subtype 1) count as Text.
Kind columnKind(unsigned type, int scale, int subType) {
    switch (type) {
    case SQL_TEXT:
    case SQL_VARYING:
        return Kind::Text;
    case SQL_SHORT:
    case SQL_LONG:
    case SQL_INT64:
        return scale == 0 ? Kind::Integer : Kind::Numeric;
    case SQL_FLOAT:
    case SQL_DOUBLE:
    case SQL_D_FLOAT:
        return Kind::Float;
    case SQL_TYPE_DATE:
        return Kind::Date;
    case SQL_TYPE_TIME:
        return Kind::Time;
    case SQL_TIMESTAMP:
        return Kind::Timestamp;
    case SQL_BLOB:
        return subType == 1 ? Kind::Text : Kind::Blob;
    case SQL_BOOLEAN:
        return Kind::Boolean;
    default:
        return Kind::Other;
    }
}

} // namespace

Statement::Statement(Transaction& transaction, std::string_view sql)
    : m_attachment(&transaction.attachment()), m_transaction(&transaction), m_sql(sql),
      m_parsed(NamedParameters::parse(sql)) {
    // One value slot per "?". m_positions maps each upper-case name to every position where it
    // occurs, so one set fills them all.
    m_values.resize(m_parsed.names.size());
    for (int i = 0; i < int(m_parsed.names.size()); ++i)
        m_positions[m_parsed.names[size_t(i)]].push_back(i);
    // The statement registers before prepare. If prepare throws, it releases what it holds and
    // deregisters, so the attachment is not left holding a statement that never finished
    // construction.
    m_attachment->attachStatement(this);
    try {
        prepare();
    } catch (...) {
        release();
        m_attachment->detachStatement(this);
        throw;
    }
}

Statement::~Statement() {
    release();
    if (m_attachment)
        m_attachment->detachStatement(this);
}

// The cursor closes before the statement is freed. Metadata pointers are released and nulled so
// that a second release or a new prepare starts clean, and clearing m_inputFields makes the next
// buildInput rebuild the input layout.
void Statement::release() {
    detail::closeOrRelease(m_cursor, [](IResultSet* r, CheckStatusWrapper* st) { r->close(st); });
    detail::closeOrRelease(m_statement, [](IStatement* s, CheckStatusWrapper* st) { s->free(st); });
    for (IMessageMetadata** meta : {&m_declaredInput, &m_input, &m_output}) {
        if (*meta)
            (*meta)->release();
        *meta = nullptr;
    }
    m_inputFields.clear();
    m_singletonPending = false;
    m_rowValid = false;
}

void Statement::prepare() {
    if (!m_attachment)
        throw Error::local("statement without database");
    Status st;
    // Prepared in SQL dialect 3, with its metadata fetched at prepare time.
    m_statement = m_attachment->handle()->prepare(&st, m_transaction->handle(), 0, m_parsed.sql.c_str(), 3,
                                                  IStatement::PREPARE_PREFETCH_METADATA);
    st.check();
    m_hasCursor = (m_statement->getFlags(&st) & IStatement::FLAG_HAS_CURSOR) != 0;
    m_declaredInput = m_statement->getInputMetadata(&st);
    st.check();
    const unsigned inputs = m_declaredInput->getCount(&st);
    // Names are matched to "?" by position, so the counts must agree. A literal "?" in the SQL,
    // which the parser does not count, would shift every name.
    if (inputs != m_parsed.names.size())
        throw Error::local("parameter count mismatch in: " + m_sql);
    // The declared input types guide buildInput: text lengths, BLOB parameters and decimal scales
    // follow them.
    m_declaredFields.resize(inputs);
    for (unsigned i = 0; i < inputs; ++i) {
        m_declaredFields[i] = WireField{m_declaredInput->getType(&st, i), m_declaredInput->getSubType(&st, i),
                                        m_declaredInput->getLength(&st, i), m_declaredInput->getScale(&st, i),
                                        m_declaredInput->getCharSet(&st, i)};
    }
    st.check();

    m_output = m_statement->getOutputMetadata(&st);
    st.check();
    const unsigned outputs = m_output->getCount(&st);
    // The output layout is fixed for the life of the prepared statement. Offsets and types are
    // cached here so that reading a row asks the metadata nothing.
    m_outputBuffer.assign(m_output->getMessageLength(&st), 0);
    m_outputOffsets.resize(outputs);
    m_outputNullOffsets.resize(outputs);
    m_outputTypes.resize(outputs);
    m_outputLengths.resize(outputs);
    m_outputScales.resize(outputs);
    m_outputSubTypes.resize(outputs);
    m_columnNames.resize(outputs);
    m_columnDescriptions.resize(outputs);
    for (unsigned i = 0; i < outputs; ++i) {
        m_outputOffsets[i] = m_output->getOffset(&st, i);
        m_outputNullOffsets[i] = m_output->getNullOffset(&st, i);
        m_outputTypes[i] = m_output->getType(&st, i);
        m_outputLengths[i] = m_output->getLength(&st, i);
        m_outputScales[i] = m_output->getScale(&st, i);
        m_outputSubTypes[i] = m_output->getSubType(&st, i);
        // Aliases are stored in upper case for resolve's lookup by name.
        m_columnNames[i] = upper(m_output->getAlias(&st, i));
        ColumnDescription& d = m_columnDescriptions[i];
        d.alias = QString::fromUtf8(m_output->getAlias(&st, i));
        d.relation = QString::fromUtf8(m_output->getRelation(&st, i)).trimmed();
        d.field = QString::fromUtf8(m_output->getField(&st, i)).trimmed();
        d.scale = -m_outputScales[i];
        // The low bit of a type marks a nullable column, so it is cleared before the kind is
        // chosen.
        d.kind = columnKind(m_outputTypes[i] & ~1u, m_outputScales[i], m_outputSubTypes[i]);
    }
    st.check();
}

bool Statement::hasParameter(std::string_view name) const {
    return m_positions.count(upper(name)) != 0;
}

Statement& Statement::assign(std::string_view name, Value value) {
    const auto it = m_positions.find(upper(name));
    if (it == m_positions.end())
        throw Error::local("unknown parameter :" + std::string(name) + " in: " + m_sql);
    // A name used several times gets the same value at each of its positions.
    for (int position : it->second)
        m_values[size_t(position)] = value;
    return *this;
}

Statement& Statement::setNull(std::string_view name) {
    return assign(name, std::monostate{});
}
Statement& Statement::setInteger(std::string_view name, std::int64_t value) {
    return assign(name, value);
}
Statement& Statement::set(std::string_view name, double value) {
    return assign(name, value);
}
Statement& Statement::set(std::string_view name, const Decimal& value) {
    return assign(name, value);
}
// A null QString binds NULL. Any other string is sent as UTF-8 bytes. Invalid dates, times and
// timestamps below also bind NULL.
Statement& Statement::set(std::string_view name, const QString& value) {
    return value.isNull() ? setNull(name) : assign(name, value.toUtf8());
}
Statement& Statement::set(std::string_view name, const QDate& value) {
    return value.isValid() ? assign(name, value) : setNull(name);
}
Statement& Statement::set(std::string_view name, const QTime& value) {
    return value.isValid() ? assign(name, value) : setNull(name);
}
Statement& Statement::set(std::string_view name, const QDateTime& value) {
    return value.isValid() ? assign(name, value) : setNull(name);
}
Statement& Statement::set(std::string_view name, bool value) {
    return assign(name, value);
}

// Every value becomes NULL. The input layout is kept, because NULL fits whatever layout the
// previous execution used.
void Statement::clearParameters() {
    for (Value& v : m_values)
        v = std::monostate{};
}

// Lays out the input message for the values bound now. The layout is rebuilt only when a
// value's kind (or a text's length class) differs from the previous execution.
void Statement::buildInput() {
    // The wire type follows the kind of value bound, not the parameter's declared type. An integer
    // goes as BIGINT and a double as DOUBLE, whatever the parameter declares.
    std::vector<WireField> wire(m_values.size());
    for (size_t i = 0; i < m_values.size(); ++i) {
        const WireField& declared = m_declaredFields[i];
        const Value& v = m_values[i];
        WireField& w = wire[i];
        if (std::holds_alternative<std::monostate>(v)) {
            // A NULL fits any layout: the one of the previous execution stays, so that a
            // value that comes and goes does not make the server read a new one.
            w = i < m_inputFields.size() ? m_inputFields[i] : declared;
        } else if (std::holds_alternative<std::int64_t>(v)) {
            w = {SQL_INT64, 0, 8, 0, 0};
        } else if (std::holds_alternative<double>(v)) {
            w = {SQL_DOUBLE, 0, 8, 0, 0};
        } else if (const auto* d = std::get_if<Decimal>(&v)) {
            // A decimal goes as an int64 carrying the scale of the declared exact numeric when
            // that scale is larger.
            w = {SQL_INT64, 0, 8, -wireDecimal(*d, declared).scale, 0};
        } else if (const auto* text = std::get_if<QByteArray>(&v)) {
            const unsigned bytes = unsigned(text->size());
            // Text bound to a BLOB keeps the BLOB layout and is sent as a blob id. For a text
            // parameter, the length is at least the declared byte length, so every value up to the
            // column's width shares one layout. Text for any other type gets a rounded length
            // class in UTF-8.
            if (declared.type == SQL_BLOB)
                w = declared;
            else if (declared.type == SQL_VARYING || declared.type == SQL_TEXT)
                w = {SQL_VARYING, 0, std::max(declared.length, bytes), 0, declared.charSet};
            else
                w = {SQL_VARYING, 0, roundUpLength(bytes), 0, kCharsetUtf8};
        } else if (std::holds_alternative<QDate>(v)) {
            w = {SQL_TYPE_DATE, 0, sizeof(ISC_DATE), 0, 0};
        } else if (std::holds_alternative<QTime>(v)) {
            w = {SQL_TYPE_TIME, 0, sizeof(ISC_TIME), 0, 0};
        } else if (std::holds_alternative<QDateTime>(v)) {
            w = {SQL_TIMESTAMP, 0, sizeof(ISC_TIMESTAMP), 0, 0};
        } else {
            w = {SQL_BOOLEAN, 0, 1, 0, 0};
        }
    }

    Status st;
    // The message is rebuilt only on the first execution or when some field differs. The builder
    // starts from the declared metadata and has each field's type set.
    if (!m_input || wire != m_inputFields) {
        IMetadataBuilder* builder = m_declaredInput->getBuilder(&st);
        st.check();
        for (unsigned i = 0; i < wire.size(); ++i) {
            builder->setType(&st, i, wire[i].type);
            builder->setSubType(&st, i, wire[i].subType);
            builder->setLength(&st, i, wire[i].length);
            builder->setScale(&st, i, wire[i].scale);
            builder->setCharSet(&st, i, wire[i].charSet);
        }
        // After a failed setter, getMetadata is skipped. The builder is released before the error
        // is raised, so it is not lost.
        IMessageMetadata* input = st.failed() ? nullptr : builder->getMetadata(&st);
        builder->release();
        st.check();
        if (m_input)
            m_input->release();
        m_input = input;
        m_inputFields = std::move(wire);
        // The buffer is resized to the new message and zeroed.
        m_inputBuffer.assign(m_input->getMessageLength(&st), 0);
    }

    unsigned char* buffer = m_inputBuffer.data();
    for (unsigned i = 0; i < m_values.size(); ++i) {
        const Value& v = m_values[i];
        unsigned char* data = buffer + m_input->getOffset(&st, i);
        // A null indicator of -1 marks NULL and 0 marks a value. A NULL's data bytes are left as
        // they are.
        auto* nullFlag = reinterpret_cast<short*>(buffer + m_input->getNullOffset(&st, i));
        *nullFlag = std::holds_alternative<std::monostate>(v) ? -1 : 0;
        if (const auto* n = std::get_if<std::int64_t>(&v)) {
            std::memcpy(data, n, sizeof *n);
        } else if (const auto* x = std::get_if<double>(&v)) {
            std::memcpy(data, x, sizeof *x);
        } else if (const auto* d = std::get_if<Decimal>(&v)) {
            const Decimal sent = wireDecimal(*d, m_inputFields[i]);
            std::memcpy(data, &sent.units, sizeof sent.units);
        } else if (const auto* text = std::get_if<QByteArray>(&v)) {
            // The blob is created in the statement's own transaction and written in segments of 32
            // KB. On any failure it is cancelled and the error is raised, and only after a
            // successful close is its id copied into the message.
            if (m_inputFields[i].type == SQL_BLOB) {
                ISC_QUAD id{};
                IBlob* blob =
                    m_attachment->handle()->createBlob(&st, m_transaction->handle(), &id, 0, nullptr);
                st.check();
                for (qsizetype at = 0; at < text->size() && !st.failed(); at += 32768) {
                    const auto chunk = std::min<qsizetype>(32768, text->size() - at);
                    blob->putSegment(&st, unsigned(chunk), text->constData() + at);
                }
                if (st.failed()) {
                    Error e = st.error();
                    detail::closeOrRelease(blob, [](IBlob* b, CheckStatusWrapper* s) { b->cancel(s); });
                    throw e;
                }
                blob->close(&st);
                if (st.failed()) {
                    blob->release();
                    st.check();
                }
                std::memcpy(data, &id, sizeof id);
            } else {
                // A VARYING field is a 2-byte length followed by the bytes.
                const auto length = static_cast<unsigned short>(text->size());
                std::memcpy(data, &length, sizeof length);
                std::memcpy(data + sizeof length, text->constData(), size_t(text->size()));
            }
        } else if (const auto* date = std::get_if<QDate>(&v)) {
            const ISC_DATE value = encodeDate(*date);
            std::memcpy(data, &value, sizeof value);
        } else if (const auto* time = std::get_if<QTime>(&v)) {
            const ISC_TIME value = encodeTime(*time);
            std::memcpy(data, &value, sizeof value);
        } else if (const auto* stamp = std::get_if<QDateTime>(&v)) {
            // A timestamp message field holds the encoded date followed by the encoded time.
            const ISC_TIMESTAMP value{encodeDate(stamp->date()), encodeTime(stamp->time())};
            std::memcpy(data, &value, sizeof value);
        } else if (const auto* flag = std::get_if<bool>(&v)) {
            *data = *flag ? 1 : 0;
        }
    }
    // Errors from the offset lookups in the loop are checked here, once.
    st.check();
}

void Statement::execute() {
    if (!m_statement)
        prepare();
    // A cursor left open by the previous execution is closed, and row state is reset so that no
    // old row can be read.
    closeCursor();
    m_singletonPending = false;
    m_rowValid = false;
    buildInput();
    Status st;
    if (m_hasCursor) {
        m_cursor =
            m_statement->openCursor(&st, m_transaction->handle(), m_input, m_inputBuffer.data(), m_output, 0);
        st.check();
    } else {
        m_statement->execute(&st, m_transaction->handle(), m_input, m_inputBuffer.data(), m_output,
                             m_outputBuffer.data());
        st.check();
        // A statement without a cursor that still returns columns, such as one with RETURNING,
        // fills the output buffer at once. The first fetch then reports that single row.
        m_singletonPending = !m_columnNames.empty();
    }
}

bool Statement::fetch() {
    if (m_singletonPending) {
        m_singletonPending = false;
        m_rowValid = true;
        return true;
    }
    if (!m_cursor) {
        m_rowValid = false;
        return false;
    }
    Status st;
    const int result = m_cursor->fetchNext(&st, m_outputBuffer.data());
    st.check();
    // At the end of the rows the cursor closes, and reading columns throws until the next execute.
    m_rowValid = result == IStatus::RESULT_OK;
    if (!m_rowValid)
        closeCursor();
    return m_rowValid;
}

void Statement::closeCursor() {
    detail::closeOrRelease(m_cursor, [](IResultSet* r, CheckStatusWrapper* st) { r->close(st); });
}

std::uint64_t Statement::affectedRows() {
    Status st;
    // A statement that is not prepared reports 0 rows.
    const std::uint64_t rows = m_statement ? m_statement->getAffectedRecords(&st) : 0;
    st.check();
    return rows;
}

std::int64_t Statement::scalarInt() {
    execute();
    // Gives the first column of the first row. Both no row and NULL give 0. Closing afterwards
    // leaves no cursor open on the rows that remain.
    const std::int64_t value = fetch() ? integer(0) : 0;
    closeCursor();
    return value;
}

int Statement::columnCount() {
    return int(m_columnNames.size());
}

// The name is the upper-cased alias, and at() throws for an index out of range.
QString Statement::columnName(int index) {
    return QString::fromStdString(m_columnNames.at(size_t(index)));
}

namespace {

// The most bytes a character takes in a character set; sizes in messages are in bytes.
int bytesPerCharacter(unsigned charSet) {
    // Any character set not listed counts as one byte per character.
    switch (charSet) {
    case 3: // UNICODE_FSS
        return 3;
    case 4:  // UTF8
    case 69: // GB18030
        return 4;
    case 5:  // SJIS_0208
    case 6:  // EUCJ_0208
    case 44: // KSC_5601
    case 56: // GB_2312
    case 57: // BIG_5
    case 67: // GBK
    case 68: // CP943C
        return 2;
    default:
        return 1;
    }
}

} // namespace

// Reads the metadata afresh rather than the cached arrays, so it works before any execute. It
// prepares first when the statement was released.
ColumnType Statement::columnType(int index) {
    if (!m_statement)
        prepare();
    if (index < 0 || index >= int(m_columnNames.size()))
        throw Error::local("column index out of range in: " + m_sql);
    Status st;
    const unsigned i = unsigned(index);
    ColumnType column;
    column.name = QString::fromUtf8(m_output->getAlias(&st, i));
    // The nullable bit is cleared. Scaled integers become Fixed with a positive number of
    // decimals.
    const unsigned type = m_output->getType(&st, i) & ~1u;
    const int scale = m_output->getScale(&st, i);
    const unsigned length = m_output->getLength(&st, i);
    const unsigned charSet = m_output->getCharSet(&st, i);
    st.check();
    using Kind = ColumnType::Kind;
    switch (type) {
    case SQL_SHORT:
    case SQL_LONG:
    case SQL_INT64:
        if (scale < 0) {
            column.kind = Kind::Fixed;
            column.scale = -scale;
        } else {
            column.kind = type == SQL_SHORT  ? Kind::SmallInt
                          : type == SQL_LONG ? Kind::Integer
                                             : Kind::BigInt;
        }
        break;
    case SQL_FLOAT:
    case SQL_DOUBLE:
    case SQL_D_FLOAT:
        column.kind = Kind::Float;
        break;
    case SQL_TYPE_DATE:
        column.kind = Kind::Date;
        break;
    case SQL_TEXT:
    case SQL_VARYING:
        column.kind = Kind::Text;
        // Lengths are in bytes: a VARCHAR(20) in UTF8 has 80 bytes, which gives 20 characters.
        column.characters = int(length) / bytesPerCharacter(charSet);
        break;
    case SQL_BLOB:
        column.kind = Kind::Blob;
        break;
    default:
        column.kind = Kind::Other;
        break;
    }
    return column;
}

Statement::ColumnDescription Statement::describeColumn(int index) {
    return m_columnDescriptions.at(size_t(index));
}

// Every reader comes through here, so reading any column without a current row throws. A name is
// upper-cased and the first matching alias wins when two columns share one.
int Statement::resolve(const Column& column) {
    if (!m_rowValid)
        throw Error::local("no current row in: " + m_sql);
    if (column.m_index >= 0) {
        if (column.m_index >= int(m_columnNames.size()))
            throw Error::local("column index out of range in: " + m_sql);
        return column.m_index;
    }
    const std::string name = upper(column.m_name);
    for (size_t i = 0; i < m_columnNames.size(); ++i)
        if (m_columnNames[i] == name)
            return int(i);
    throw Error::local("unknown column " + name + " in: " + m_sql);
}

// The null indicator is read from the current row's buffer. Any nonzero value means NULL.
bool Statement::isNull(Column column) {
    const int i = resolve(column);
    return *reinterpret_cast<const short*>(m_outputBuffer.data() + m_outputNullOffsets[size_t(i)]) != 0;
}

// Does no checks of its own: callers pass an index that resolve has already checked. The type
// keeps whatever bits the metadata reported.
const unsigned char* Statement::fieldData(int index, unsigned& type, int& scale, unsigned& length) {
    type = m_outputTypes[size_t(index)];
    scale = m_outputScales[size_t(index)];
    length = m_outputLengths[size_t(index)];
    return m_outputBuffer.data() + m_outputOffsets[size_t(index)];
}

// The data holds the blob id, which is copied out because the buffer may not be aligned for it.
QByteArray Statement::readBlob(const unsigned char* quad) {
    ISC_QUAD id;
    std::memcpy(&id, quad, sizeof id);
    Status st;
    IBlob* blob = m_attachment->handle()->openBlob(&st, m_transaction->handle(), &id, 0, nullptr);
    st.check();
    QByteArray result;
    char buffer[32768];
    for (;;) {
        unsigned got = 0;
        // Segments of up to 32 KB are appended until the engine reports no more data. On an error
        // the blob is released and the error is raised again.
        const int r = blob->getSegment(&st, sizeof buffer, buffer, &got);
        if (st.failed()) {
            Error e = st.error();
            blob->release();
            throw e;
        }
        result.append(buffer, qsizetype(got));
        if (r == IStatus::RESULT_NO_DATA)
            break;
    }
    detail::closeOrRelease(blob, [](IBlob* b, CheckStatusWrapper* s) { b->close(s); });
    return result;
}

// Renders a column of any type as text. Dates and times use ISO-like formats, floats use 15
// significant digits, booleans give "1" or "0", and integers and scaled numbers go through
// Decimal.
std::optional<QString> Statement::optText(Column column) {
    if (isNull(column))
        return std::nullopt;
    const int i = resolve(column);
    unsigned type, length;
    int scale;
    const unsigned char* data = fieldData(i, type, scale, length);
    switch (type) {
    case SQL_VARYING: {
        unsigned short n;
        std::memcpy(&n, data, sizeof n);
        return QString::fromUtf8(reinterpret_cast<const char*>(data + sizeof n), n);
    }
    case SQL_TEXT: {
        // CHAR values are read without the blanks that pad them to their width.
        qsizetype n = qsizetype(length);
        // For example, 'AB' in a CHAR(5) reads back as "AB".
        while (n > 0 && data[n - 1] == ' ')
            --n;
        return QString::fromUtf8(reinterpret_cast<const char*>(data), n);
    }
    // Text BLOBs are read whole and decoded as UTF-8.
    case SQL_BLOB:
        return QString::fromUtf8(readBlob(data));
    case SQL_TYPE_DATE:
        return date(i).toString(QStringLiteral("yyyy-MM-dd"));
    case SQL_TYPE_TIME:
        return time(i).toString(QStringLiteral("HH:mm:ss"));
    case SQL_TIMESTAMP:
        return timestamp(i).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    case SQL_FLOAT:
    case SQL_DOUBLE:
    case SQL_D_FLOAT:
        return QString::number(number(i), 'g', 15);
    case SQL_BOOLEAN:
        return *data ? QStringLiteral("1") : QStringLiteral("0");
    default:
        return decimal(i).toString();
    }
}

QString Statement::text(Column column) {
    return optText(column).value_or(QString());
}

std::optional<Decimal> Statement::optDecimal(Column column) {
    if (isNull(column))
        return std::nullopt;
    const int i = resolve(column);
    unsigned type, length;
    int scale;
    const unsigned char* data = fieldData(i, type, scale, length);
    switch (type) {
    case SQL_SHORT: {
        std::int16_t v;
        std::memcpy(&v, data, sizeof v);
        // The stored integer carries the column's scale: 1250 in a NUMERIC(9,2) gives
        // Decimal(1250, 2), which is 12.50.
        return Decimal(v, -scale);
    }
    case SQL_LONG: {
        std::int32_t v;
        std::memcpy(&v, data, sizeof v);
        return Decimal(v, -scale);
    }
    case SQL_INT64: {
        std::int64_t v;
        std::memcpy(&v, data, sizeof v);
        return Decimal(v, -scale);
    }
    case SQL_FLOAT:
    case SQL_DOUBLE:
    case SQL_D_FLOAT:
        return Decimal::fromDouble(number(i), 6);
    case SQL_BOOLEAN:
        return Decimal(*data ? 1 : 0);
    default: {
        // Any other type is read as text and parsed, and text that is not a number throws.
        const QString t = text(i).trimmed();
        if (auto d = Decimal::parse(t))
            return d;
        throw Error::local("not a number: " + t.toStdString());
    }
    }
}

Decimal Statement::decimal(Column column) {
    return optDecimal(column).value_or(Decimal());
}

// A value with decimals is turned into an integer through rounded(). NULL stays empty.
std::optional<std::int64_t> Statement::optInteger(Column column) {
    const auto d = optDecimal(column);
    if (!d)
        return std::nullopt;
    return d->scale == 0 ? d->units : d->rounded();
}

std::int64_t Statement::integer(Column column) {
    return optInteger(column).value_or(0);
}

// NULL gives 0. Float columns are read directly, and every other type goes through decimal.
double Statement::number(Column column) {
    if (isNull(column))
        return 0;
    const int i = resolve(column);
    unsigned type, length;
    int scale;
    const unsigned char* data = fieldData(i, type, scale, length);
    if (type == SQL_FLOAT) {
        float v;
        std::memcpy(&v, data, sizeof v);
        return v;
    }
    if (type == SQL_DOUBLE || type == SQL_D_FLOAT) {
        double v;
        std::memcpy(&v, data, sizeof v);
        return v;
    }
    return decimal(i).toDouble();
}

std::optional<QDate> Statement::optDate(Column column) {
    if (isNull(column))
        return std::nullopt;
    const int i = resolve(column);
    unsigned type, length;
    int scale;
    const unsigned char* data = fieldData(i, type, scale, length);
    // A TIMESTAMP's date part comes first in its layout, so the same read serves both types.
    if (type == SQL_TYPE_DATE || type == SQL_TIMESTAMP) {
        ISC_DATE v;
        std::memcpy(&v, data, sizeof v);
        return decodeDate(v);
    }
    throw Error::local("column is not a date: " + m_columnNames[size_t(i)]);
}

QDate Statement::date(Column column) {
    return optDate(column).value_or(QDate());
}

// NULL gives an invalid QTime. The time comes from a TIME column or from the time part of a
// TIMESTAMP.
QTime Statement::time(Column column) {
    if (isNull(column))
        return QTime();
    const int i = resolve(column);
    unsigned type, length;
    int scale;
    const unsigned char* data = fieldData(i, type, scale, length);
    if (type == SQL_TYPE_TIME) {
        ISC_TIME v;
        std::memcpy(&v, data, sizeof v);
        return decodeTime(v);
    }
    if (type == SQL_TIMESTAMP) {
        ISC_TIMESTAMP v;
        std::memcpy(&v, data, sizeof v);
        return decodeTime(v.timestamp_time);
    }
    throw Error::local("column is not a time: " + m_columnNames[size_t(i)]);
}

std::optional<QDateTime> Statement::optTimestamp(Column column) {
    if (isNull(column))
        return std::nullopt;
    const int i = resolve(column);
    unsigned type, length;
    int scale;
    const unsigned char* data = fieldData(i, type, scale, length);
    if (type == SQL_TIMESTAMP) {
        ISC_TIMESTAMP v;
        std::memcpy(&v, data, sizeof v);
        // The date and time are labelled UTC as stored, with no conversion.
        return QDateTime(decodeDate(v.timestamp_date), decodeTime(v.timestamp_time), Qt::UTC);
    }
    // A DATE column gives midnight of that day.
    if (type == SQL_TYPE_DATE)
        return QDateTime(date(i), QTime(0, 0), Qt::UTC);
    throw Error::local("column is not a timestamp: " + m_columnNames[size_t(i)]);
}

QDateTime Statement::timestamp(Column column) {
    return optTimestamp(column).value_or(QDateTime());
}

} // namespace corvelane::fb
