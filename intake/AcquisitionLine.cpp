#include "intake/AcquisitionLine.h"

#include "frame/DbHelpers.h"
#include "frame/Formats.h"
#include "intake/DepositorSettings.h"
#include "intake/Post2020Figures.h"
#include "intake/PostcodeTable.h"
#include "intake/ShipmentFileReader.h"

#include <algorithm>

namespace corvelane {

namespace {

QString twoDigits(int position) {
    return QStringLiteral("%1").arg(position, 2, 10, QLatin1Char('0'));
}

// Fields whose over-length warning the import checks keep to themselves: with the checks
// disabled the value is still cut, silently.
bool quietWithoutChecks(int position) {
    switch (position) {
    case 4:
    case 9:
    case 17:
    case 18:
    case 29:
    case 34:
    case 35:
    case 43:
    case 47:
    case 48:
    case 49:
    case 51:
    case 53:
    case 54:
    case 55:
    case 56:
    case 57:
    case 59:
        return true;
    default:
        return false;
    }
}

// Exactly four characters: the first four, or padded on the left with "0".
QString fourCharacters(const QString& text) {
    return text.size() >= 4 ? text.left(4) : padLeft(text, 4, QLatin1Char('0'));
}

QString textOf(const FieldValue& value) {
    if (const auto* text = std::get_if<QString>(&value.value))
        return *text;
    return {};
}

FieldValue textValue(const QString& text) {
    return text.isEmpty() ? FieldValue{} : FieldValue{text, FieldValue::Status::Ok};
}

bool isDepositorChecked(const DepositorSettings* depositor) {
    return depositor && (depositor->post2020() || depositor->exitChecks());
}

} // namespace

AcquisitionLine::AcquisitionLine(LineRules rules) : m_rules(std::move(rules)) {}

QString AcquisitionLine::text(int position) const {
    return textOf(m_values[size_t(position)]);
}

QString AcquisitionLine::companyName() const {
    const QString delivery = text(DeliveryAddressName);
    return delivery.isEmpty() ? text(CustomerName) : delivery;
}

std::optional<qint64> AcquisitionLine::shipmentNo() const {
    if (const auto* number = std::get_if<qint64>(&m_values[ShipmentFields::ShipmentNo].value))
        return *number;
    return std::nullopt;
}

void AcquisitionLine::read(const ShipmentFileReader& reader, const Memo& memo) {
    m_row = reader.row();
    m_provinceFilled = false;
    m_addressErrors.clear();
    m_resaErrors.clear();
    m_collectionType.reset();
    const bool checksDisabled = m_rules.importChecksDisabled;

    for (const ShipmentField& field : ShipmentFields::all()) {
        const QStringView raw = reader.field(field.position);
        FieldValue& value = m_values[size_t(field.position)];
        value = ShipmentValue::read(field, raw);
        if (value.status == FieldValue::Status::Cut &&
            !(checksDisabled && quietWithoutChecks(field.position)))
            memo(QStringLiteral(
                     "Riga %1: valore \"%2\" troppo lungo per %3 [%4] (max %5 car.). Verrà troncato")
                     .arg(Formats::count(m_row), raw, QString::fromUtf8(field.overLengthLabel),
                          twoDigits(field.position))
                     .arg(field.limit));

        switch (field.position) {
        case ShipmentFields::FileNumber:
            // File Numbers are kept with the acute accent in place of every apostrophe.
            value = textValue(withAcuteAccents(textOf(value)));
            break;
        case ShipmentFields::ShipmentNo:
            // "0" reads as 0 here; a value that does not read is no Shipment No, or 0 when
            // the import checks are disabled.
            if (value.status == FieldValue::Status::Invalid || (value.isNull() && raw.isEmpty()))
                value = checksDisabled ? FieldValue{qint64(0), FieldValue::Status::Ok} : FieldValue{};
            else if (value.isNull())
                value = {qint64(0), FieldValue::Status::Ok};
            break;
        case ShipmentFields::Quantity:
            readQuantity(raw, memo);
            break;
        case Resa:
            checkResa(memo);
            break;
        default:
            if (field.kind == FieldKind::Flag)
                value = {qint64(value.isNull() ? 0 : 1), FieldValue::Status::Ok};
            else if (value.status == FieldValue::Status::Invalid && !field.invalidAsZero)
                value = {};
            break;
        }
    }

    fillProvince();
    checkAddress();
    // The delivery terms' findings follow the address's.
    if (!m_resaErrors.isEmpty()) {
        QStringList errors = m_resaErrors;
        if (!m_addressErrors.isEmpty())
            errors.prepend(m_addressErrors);
        m_addressErrors = errors.join(QLatin1Char('\r'));
    }

    if (m_rules.depositor && m_rules.depositor->fullConsigneeCode() && text(CustDeliveryCodeFull).isEmpty())
        m_values[CustDeliveryCodeFull] = textValue(fourCharacters(text(CustNameCode)) +
                                                   fourCharacters(text(ShipmentFields::CustDelivCode)));
    if (!m_addressErrors.isEmpty() && m_rules.addressErrorsNonBlocking)
        m_values[ErroriM] = textValue(m_addressErrors.left(ShipmentFields::at(ErroriM).limit));

    if (m_rules.depositor && m_rules.depositor->post2020() && m_rules.post2020)
        applyPost2020(reader.field(ShipmentFields::ShipmentNo));
    m_values[ShipmentFields::Quantity] = {m_quantity, FieldValue::Status::Ok};

    if (m_rules.depositor && m_rules.depositor->albaranExplosion()) {
        const auto* albaran = std::get_if<qint64>(&m_values[QtyAlbaran].value);
        m_cartons = std::max<qint64>(1, albaran ? *albaran : 0);
    } else {
        m_cartons = std::max<qint64>(1, m_quantity);
    }
    decideCollectionType(reader.field(TotalCod));
}

// The first "." and a trailing ",00" go, the rest reads as an integer; 0 or a value that
// does not read becomes 1, and so does a negative quantity: a line stands for one carton at
// least, never for a carton counted below nothing.
void AcquisitionLine::readQuantity(QStringView raw, const Memo& memo) {
    const FieldValue& value = m_values[ShipmentFields::Quantity];
    const auto* quantity = std::get_if<qint64>(&value.value);
    if (quantity && *quantity >= 1) {
        m_quantity = *quantity;
        return;
    }
    m_quantity = 1;
    // A post-2020 file takes its quantities from the consolidation, which says nothing.
    const bool post2020 = m_rules.depositor && m_rules.depositor->post2020() && m_rules.post2020;
    if (!m_rules.importChecksDisabled && !post2020)
        memo(QStringLiteral("Riga %1: valore \"%2\" non valido per il campo numerico Quantity [10] "
                            "(verrà sostituito con 1)")
                 .arg(Formats::count(m_row), raw));
}

// An empty province of an Italian consignee comes from the postcode table, for depositors
// whose addresses are checked.
void AcquisitionLine::fillProvince() {
    if (!text(CustDelivProvince).isEmpty() || !isDepositorChecked(m_rules.depositor) || !m_rules.postcodes ||
        !PostcodeTable::isItalian(text(Country)))
        return;
    const QString postcode = text(PostCode);
    if (postcode.isEmpty() || !m_rules.postcodes->available())
        return;
    const auto province = m_rules.postcodes->province(PostcodeTable::padded(postcode.left(10)));
    if (!province || province->isEmpty())
        return;
    m_values[CustDelivProvince] = textValue(province->left(ShipmentFields::at(CustDelivProvince).limit));
    m_provinceFilled = true;
}

// With address errors made non-blocking the analysis lets such consignees through; the
// shipment then carries what is wrong with its address.
void AcquisitionLine::checkAddress() {
    if (!m_rules.addressErrorsNonBlocking || !isDepositorChecked(m_rules.depositor) ||
        !PostcodeTable::isItalian(text(Country)))
        return;
    QStringList errors;
    const QString postcode = text(PostCode);
    if (postcode.isEmpty()) {
        errors << QStringLiteral("Cap mancante");
    } else if (m_rules.postcodes && m_rules.postcodes->available()) {
        const auto found = m_rules.postcodes->province(PostcodeTable::padded(postcode.left(10)));
        const QString inFile = text(CustDelivProvince).left(2);
        if (!found)
            errors << QStringLiteral("Cap non riconosciuto");
        else if (!inFile.isEmpty() && *found != inFile)
            errors << QStringLiteral("Cap errato (appartiene alla provincia %1)").arg(*found);
    }
    if (!errors.isEmpty())
        m_addressErrors = errors.join(QLatin1Char('\r'));
}

// Delivery terms the depositor's Replica accepts: "A", "D" or "F".
void AcquisitionLine::checkResa(const Memo& memo) {
    if (!m_rules.depositor || m_rules.depositor->regoleResaOrbitransit != QLatin1String("1"))
        return;
    const QString resa = text(Resa);
    const auto add = [this](const QString& error) { m_resaErrors << error; };
    if (resa == QLatin1String("I") || resa == QLatin1String("Z")) {
        memo(QStringLiteral("Riga %1: valore \"%2\" (RESA [89]) non ammesso per Replica")
                 .arg(Formats::count(m_row), resa));
        add(QStringLiteral("Resa %1 non ammessa").arg(resa));
    } else if (resa != QLatin1String("A") && resa != QLatin1String("D") && resa != QLatin1String("F")) {
        memo(QStringLiteral("Riga %1: valore \"%2\" (RESA [89]) non riconosciuto per Replica")
                 .arg(Formats::count(m_row), resa));
        add(QStringLiteral("Resa %1 non riconosciuta").arg(resa));
    }
}

// A post-2020 line takes the next carton entry of its shipment: its quantity and the carton
// figures as the consolidation completed them, and the shipment's consolidated totals.
void AcquisitionLine::applyPost2020(QStringView shipmentText) {
    QString key = shipmentText.toString();
    key.remove(QLatin1Char('.'));
    Post2020Shipment* shipment = m_rules.post2020->find(ShipmentValue::integer(key).value_or(0));
    if (!shipment)
        return;
    const auto setInteger = [this](int position, const std::optional<qint64>& value) {
        if (value)
            m_values[size_t(position)] = {*value, FieldValue::Status::Ok};
    };
    const auto setDecimal = [this](int position, const std::optional<Decimal>& value) {
        if (value)
            m_values[size_t(position)] = {*value, FieldValue::Status::Ok};
    };
    setInteger(ShipmentFields::TotQtyShipment, shipment->totalQuantity);
    setDecimal(45, shipment->totalWeight);
    setDecimal(46, shipment->totalVolume);
    setInteger(64, shipment->pairsMaster);
    setInteger(74, shipment->totalRequestedPairs);
    Post2020Carton* carton = shipment->takeNextCarton();
    if (!carton)
        return;
    m_quantity = std::max<qint64>(1, carton->quantity.value_or(0));
    setDecimal(75, carton->netWeight);
    setDecimal(76, carton->grossWeight);
    setDecimal(77, carton->volume);
}

// Cash on the shipment: the cash collection type; otherwise the COD collection type when
// there is cash on delivery to collect, read to the last decimal written.
void AcquisitionLine::decideCollectionType(QStringView codText) {
    QString type;
    if (std::get_if<qint64>(&m_values[Cash].value) && std::get<qint64>(m_values[Cash].value) == 1) {
        type = m_rules.cashCollectionType;
    } else {
        const auto cod = ShipmentValue::decimal(codText, 9);
        if (cod && *cod > Decimal(9, 3))
            type = m_rules.codCollectionType;
    }
    if (!type.isEmpty())
        m_collectionType = type;
}

} // namespace corvelane
