#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTime>

#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

namespace corvelane {

// Value types of a print job's definitions, by the codes the callers use.
namespace StQMXTipo {
constexpr std::uint8_t ftString = 1;
constexpr std::uint8_t ftSmallint = 2;
constexpr std::uint8_t ftInteger = 3;
constexpr std::uint8_t ftFloat = 6;
constexpr std::uint8_t ftBCD = 8;
constexpr std::uint8_t ftDate = 9;
constexpr std::uint8_t ftTime = 10;
constexpr std::uint8_t ftDateTime = 11;
constexpr std::uint8_t ftBlob = 15;
constexpr std::uint8_t ftMemo = 16;

// The type's name in the job file: "ftInteger", "ftFloat", "ftDate", "ftTime",
// "ftDateTime", "ftBlob", else "ftString".
QString nome(std::uint8_t tipo);
} // namespace StQMXTipo

// A variable, field or constant definition. The name becomes an element name of the job
// file, so it must be a plain name (letters, digits, "_", "-", "."; not starting with a
// digit): names come from code, and a bad one is a programming error (std::invalid_argument).
struct TStQMXTipoDato {
    QString Nome;
    std::uint8_t Tipo = StQMXTipo::ftString;
    std::int16_t Dimensione = 0;
};

// An ordered list of definitions. Definitions keep their address while the list lives, so
// values can refer to them.
class TStQMXListaTipiDati {
public:
    // Appends a definition; its index.
    int add(const QString& name, std::uint8_t type, std::int16_t size);
    int count() const { return int(m_items.size()); }
    const TStQMXTipoDato& at(int index) const { return *m_items.at(size_t(index)); }
    void clear() { m_items.clear(); }

private:
    std::vector<std::unique_ptr<TStQMXTipoDato>> m_items;
};

// One value of a job. Null until a value is set.
class TStQMXDato {
public:
    explicit TStQMXDato(const TStQMXTipoDato& definition) : m_definition(&definition) {}

    const TStQMXTipoDato& definition() const { return *m_definition; }
    bool isNull() const { return m_null; }

    // Stores the text, cut to the definition's size unless the type is blob or memo.
    void setText(const QString& text);
    void setInteger(qint64 value);
    void setNumber(double value);
    void setDate(const QDate& value);
    void setTime(const QTime& value);
    void setDateTime(const QDateTime& value);

    const QString& text() const { return m_text; }
    qint64 integer() const { return m_integer; }
    double number() const { return m_number; }
    const QDate& date() const { return m_date; }
    const QTime& time() const { return m_time; }
    const QDateTime& dateTime() const { return m_dateTime; }

    // The value as the job file writes it, before escaping: empty when null, integers in
    // decimal, numbers in the module's number format, "dd/mm/yyyy", "hh:nn:ss",
    // "dd/mm/yyyy hh:nn:ss", anything else as its text. `escaped` says whether the text
    // still needs escaping.
    QString formatted(bool& escaped) const;

private:
    const TStQMXTipoDato* m_definition;
    bool m_null = true;
    QString m_text;
    qint64 m_integer = 0;
    double m_number = 0;
    QDate m_date;
    QTime m_time;
    QDateTime m_dateTime;
};

// The constants of a job: each a value with a definition of its own.
class TStQMXCostanti {
public:
    TStQMXDato& add(const QString& name, std::uint8_t type, std::int16_t size);
    int count() const { return m_values.count(); }
    const TStQMXDato& at(int index) const { return m_dato.at(size_t(index)); }

private:
    TStQMXListaTipiDati m_values;
    std::deque<TStQMXDato> m_dato; // references handed out stay valid
};

// A row of a record: one value per field definition.
class TStQMXRiga {
public:
    explicit TStQMXRiga(const TStQMXListaTipiDati& fields);
    std::vector<TStQMXDato>& values() { return m_values; }
    const std::vector<TStQMXDato>& values() const { return m_values; }

private:
    std::vector<TStQMXDato> m_values;
};

using TStQMXRighe = std::deque<TStQMXRiga>; // references handed out stay valid

// A record (one label, or one page group): one value per variable definition, and its rows.
class TStQMXTestata {
public:
    TStQMXTestata(const TStQMXListaTipiDati& variables, const TStQMXListaTipiDati& fields);

    std::vector<TStQMXDato>& values() { return m_values; }
    const std::vector<TStQMXDato>& values() const { return m_values; }
    // The value whose definition has this name (exact, case-sensitive), or none.
    TStQMXDato* value(const QString& name);
    // Appends a row with one null value per field definition.
    TStQMXRiga& addRow();
    const TStQMXRighe& righe() const { return m_righe; }

private:
    const TStQMXListaTipiDati* m_fields;
    std::vector<TStQMXDato> m_values;
    TStQMXRighe m_righe;
};

using TStQMXTestate = std::vector<std::unique_ptr<TStQMXTestata>>;

} // namespace corvelane
