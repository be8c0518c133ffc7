/*
 * Defines the fixed layout of a shipment file, one constant row per field position from 1 to 134,
 * and builds from it the help page that operators see. Each row says where the value goes (master
 * fields into CORVELANE, detail fields into CORVELANE_COLLI), its kind and limit, the labels that
 * messages use, and how an empty or unreadable value is treated. Callers reach the rows through
 * all() in position order or through at() for one position. helpLine turns a row into one text
 * line and helpPage stacks every line under a heading and an underscore rule. Nothing writes the
 * table, so the order of calls does not matter.
 */
#include "intake/ShipmentFields.h"

#include <stdexcept>

namespace corvelane {

namespace {

// position, label, help type, level, table, column, kind, limit (characters or decimals),
// over-length label, invalid-value kind word and label, empty field, invalid decimal as 0.
// The help type of fields 09 and 89 says 15 characters while 30 are accepted: the help page
// shows it as the operators know it.
// clang-format off
constexpr ShipmentField kFields[ShipmentFields::Count] = {
    {1, "File Number", "Alfanumerico (20 car.)", FieldLevel::Master, "CORVELANE", "CORVELANE_NAME", FieldKind::Text, 20, "File Number", nullptr, "", EmptyField::Null, false},
    {2, "Date", "Data", FieldLevel::Master, "CORVELANE", "DELIVERY_TO_ZELKOCARGO", FieldKind::Date, 0, "", "data", "Date", EmptyField::Null, false},
    {3, "Shipment No", "Intero", FieldLevel::Master, "CORVELANE", "PROG_NR", FieldKind::Integer, 0, "", "numerico", "Shipment No", EmptyField::Null, false},
    {4, "Order No", "Alfanumerico (20 car.)", FieldLevel::Detail, "CORVELANE_COLLI", "RIFORDINE_ORSETA", FieldKind::Text, 20, "Order No", nullptr, "", EmptyField::Null, false},
    {5, "Article code", "Alfanumerico (40 car.)", FieldLevel::Detail, "CORVELANE_COLLI", "MODEL", FieldKind::Text, 40, "Article Code", nullptr, "", EmptyField::Null, false},
    {6, "Color", "Alfanumerico (64 car.)", FieldLevel::Detail, "CORVELANE_COLLI", "COLOR", FieldKind::Text, 64, "Color", nullptr, "", EmptyField::Null, false},
    {7, "Ass", "Alfanumerico (20 car.)", FieldLevel::Detail, "CORVELANE_COLLI", "ASS_CODE", FieldKind::Text, 20, "Ass", nullptr, "", EmptyField::Null, false},
    {8, "Assortment", "Alfanumerico (64 car.)", FieldLevel::Detail, "CORVELANE_COLLI", "ASSORTMENT", FieldKind::Text, 64, "Assortment", nullptr, "", EmptyField::Null, false},
    {9, "Barcode", "Alfanumerico (15 car.)", FieldLevel::Detail, "CORVELANE_COLLI", "CODICE10_ORSETA", FieldKind::Text, 30, "Barcode", nullptr, "", EmptyField::Null, false},
    {10, "Quantity", "Intero", FieldLevel::Detail, "CORVELANE_COLLI", "QTY_CARTON_PER_MODEL", FieldKind::Integer, 0, "", "numerico", "Quantity", EmptyField::Invalid, false},
    {11, "Customer Name", "Alfanumerico (64 car.)", FieldLevel::Master, "CORVELANE", "CUSTOMER_NAME", FieldKind::Text, 64, "Customer Name", nullptr, "", EmptyField::Null, false},
    {12, "Delivery address name", "Alfanumerico (64 car.)", FieldLevel::Master, "CORVELANE", "NAME_OF_DELIVERY_ADDRESS", FieldKind::Text, 64, "Delivery Address Name", nullptr, "", EmptyField::Null, false},
    {13, "Address", "Alfanumerico (64 car.)", FieldLevel::Master, "CORVELANE", "ADDRESS", FieldKind::Text, 64, "Address", nullptr, "", EmptyField::Null, false},
    {14, "Post code", "Alfanumerico (10 car.)", FieldLevel::Master, "CORVELANE", "POSTAL_CODE", FieldKind::Text, 10, "Post Code", nullptr, "", EmptyField::Null, false},
    {15, "City", "Alfanumerico (64 car.)", FieldLevel::Master, "CORVELANE", "CITY", FieldKind::Text, 64, "City", nullptr, "", EmptyField::Null, false},
    {16, "Country", "Alfanumerico (64 car.)", FieldLevel::Master, "CORVELANE", "COUNTRY", FieldKind::Text, 64, "Country", nullptr, "", EmptyField::Null, false},
    {17, "Phone1", "Alfanumerico (128 car.)", FieldLevel::Master, "CORVELANE", "PHONE", FieldKind::Text, 128, "Phone1", nullptr, "", EmptyField::Null, false},
    {18, "eMail1", "Alfanumerico (128 car.)", FieldLevel::Master, "CORVELANE", "E_MAIL", FieldKind::Text, 128, "EMail1", nullptr, "", EmptyField::Null, false},
    {19, "Total COD value", "Decimale (2 dec.)", FieldLevel::Master, "CORVELANE", "COD", FieldKind::Decimal, 2, "", "decimale", "Total COD Value", EmptyField::Null, false},
    {20, "Instal1", "Decimale (2 dec.)", FieldLevel::Master, "CORVELANE", "INSTAL1", FieldKind::Decimal, 2, "", "decimale", "Instal1", EmptyField::Null, false},
    {21, "Date1", "Data", FieldLevel::Master, "CORVELANE", "DATE1", FieldKind::Date, 0, "", "data", "Date1", EmptyField::Null, false},
    {22, "Instal2", "Decimale (2 dec.)", FieldLevel::Master, "CORVELANE", "INSTAL2", FieldKind::Decimal, 2, "", "decimale", "Instal2", EmptyField::Null, false},
    {23, "Date2", "Data", FieldLevel::Master, "CORVELANE", "DATE2", FieldKind::Date, 0, "", "data", "Date2", EmptyField::Null, false},
    {24, "Instal3", "Decimale (2 dec.)", FieldLevel::Master, "CORVELANE", "INSTAL3", FieldKind::Decimal, 2, "", "decimale", "Instal3", EmptyField::Null, false},
    {25, "Date3", "Data", FieldLevel::Master, "CORVELANE", "DATE3", FieldKind::Date, 0, "", "data", "Date3", EmptyField::Null, false},
    {26, "Tel", "Intero (1/0)", FieldLevel::Master, "CORVELANE", "TEL_CALL", FieldKind::Flag, 0, "", nullptr, "", EmptyField::Null, false},
    {27, "Ship Date", "Data", FieldLevel::Master, "CORVELANE", "DELIVERY_TO_CUSTOMER", FieldKind::Date, 0, "", "", "Ship Date", EmptyField::Null, false},
    {28, "Notes", "Alfanumerico (ill.)", FieldLevel::Master, "CORVELANE", "DELIVERY_NOTE", FieldKind::Text, 0, "DELIVERY_NOTE", nullptr, "", EmptyField::Null, false},
    {29, "RS", "Alfanumerico (2 car.)", FieldLevel::Master, "CORVELANE", "LOGISTICS_SERVICE", FieldKind::Text, 2, "RS", nullptr, "", EmptyField::Null, false},
    {30, "Extra Ref. Ord.", "Alfanumerico (20 car.)", FieldLevel::Master, "CORVELANE", "EXTRA_REF_ORD", FieldKind::Text, 20, "Extra Ref. Ord.", nullptr, "", EmptyField::Null, false},
    {31, "Tot. Q.ty shipment", "Intero", FieldLevel::Master, "CORVELANE", "TOT_QTY_SHIPMENT", FieldKind::Integer, 0, "", "numerico", "Tot. Q.ty shipment", EmptyField::Invalid, false},
    {32, "Insur. Value dep.", "Decimale (2 dec.)", FieldLevel::Master, "CORVELANE", "INSUR_VALUE_DEP", FieldKind::Decimal, 2, "", "decimale", "Insur. Value Dep.", EmptyField::Zero, false},
    {33, "Insur. Value ship", "Decimale (2 dec.)", FieldLevel::Master, "CORVELANE", "INSUR_VALUE_SHIP", FieldKind::Decimal, 2, "", "decimale", "Insur. Value Ship", EmptyField::Zero, false},
    {34, "Cust. Deliv. Code", "Alfanumerico (15 car.)", FieldLevel::Master, "CORVELANE", "CUST_DELIV_CODE", FieldKind::Text, 15, "Cust. Deliv. Code", nullptr, "", EmptyField::Null, false},
    {35, "Cust. Deliv. Province", "Alfanumerico (2 car.)", FieldLevel::Master, "CORVELANE", "CUST_DELIV_PROVINCE", FieldKind::Text, 2, "Cust. Deliv. Province", nullptr, "", EmptyField::Null, false},
    {36, "Cash", "Intero (1/0)", FieldLevel::Master, "CORVELANE", "CASH", FieldKind::Flag, 0, "", nullptr, "", EmptyField::Null, false},
    {37, "Priority", "Intero (1/0)", FieldLevel::Master, "CORVELANE", "PRIORITY", FieldKind::Flag, 0, "", nullptr, "", EmptyField::Null, false},
    {38, "TD1030", "Intero (1/0)", FieldLevel::Master, "CORVELANE", "TD1030", FieldKind::Flag, 0, "", nullptr, "", EmptyField::Null, false},
    {39, "TD1200", "Intero (1/0)", FieldLevel::Master, "CORVELANE", "TD1200", FieldKind::Flag, 0, "", nullptr, "", EmptyField::Null, false},
    {40, "All-Risk", "Intero (1/0)", FieldLevel::Master, "CORVELANE", "ALL_RISK", FieldKind::Flag, 0, "", nullptr, "", EmptyField::Null, false},
    {41, "Deliv. Appoint.", "Intero (1/0)", FieldLevel::Master, "CORVELANE", "DELIV_APPOINT", FieldKind::Flag, 0, "", nullptr, "", EmptyField::Null, false},
    {42, "Priorità sposa", "Intero", FieldLevel::Master, "CORVELANE", "PRIORITASPOSA", FieldKind::Integer, 0, "", nullptr, "", EmptyField::Null, false},
    {43, "REF_TRUCK", "Alfanumerico (20 car.)", FieldLevel::Master, "CORVELANE", "REF_TRUCK", FieldKind::Text, 20, "REF_TRUCK", nullptr, "", EmptyField::Null, false},
    {44, "BARCODE_CLIENT", "Alfanumerico (30 car.)", FieldLevel::Detail, "CORVELANE_COLLI", "BARCODE_CLIENT", FieldKind::Text, 30, "BARCODE_CLIENT", nullptr, "", EmptyField::Null, false},
    {45, "TOT_WEIGHT_SHIPM", "Decimale (2 dec.)", FieldLevel::Master, "CORVELANE", "TOT_WEIGHT_SHIPM", FieldKind::Decimal, 2, "", "decimale", "TOT_WEIGHT_SHIPM", EmptyField::Zero, false},
    {46, "TOT_VOL_SHIPM", "Decimale (2 dec.)", FieldLevel::Master, "CORVELANE", "TOT_VOL_SHIPM", FieldKind::Decimal, 2, "", "decimale", "TOT_VOL_SHIPM", EmptyField::Zero, false},
    {47, "SERVICE", "Alfanumerico (10 car.)", FieldLevel::Master, "CORVELANE", "SERVICE", FieldKind::Text, 10, "SERVICE", nullptr, "", EmptyField::Null, false},
    {48, "FT_NR", "Alfanumerico (30 car.)", FieldLevel::Detail, "CORVELANE_COLLI", "FT_NR", FieldKind::Text, 30, "FT_NR", nullptr, "", EmptyField::Null, false},
    {49, "REF_PERSON", "Alfanumerico (30 car.)", FieldLevel::Master, "CORVELANE", "REF_PERSON", FieldKind::Text, 30, "REF_PERSON", nullptr, "", EmptyField::Null, false},
    {50, "SENDER", "Alfanumerico (64 car.)", FieldLevel::Master, "CORVELANE", "SENDER", FieldKind::Text, 64, "SENDER", nullptr, "", EmptyField::Null, false},
    {51, "STATUS", "Alfanumerico (10 car.)", FieldLevel::Master, "CORVELANE", "STATUS", FieldKind::Text, 10, "STATUS", nullptr, "", EmptyField::Null, false},
    {52, "LAST_UPDATE", "Data-ora", FieldLevel::Master, "CORVELANE", "LAST_UPDATE", FieldKind::DateTime, 0, "", "data-ora", "LAST_UPDATE", EmptyField::Null, false},
    {53, "CURRENCY", "Alfanumerico (10 car.)", FieldLevel::Master, "CORVELANE", "CURRENCY", FieldKind::Text, 10, "CURRENCY", nullptr, "", EmptyField::Null, false},
    {54, "ANOMALY_OR_OK", "Alfanumerico (64 car.)", FieldLevel::Detail, "CORVELANE_COLLI", "ANOMALY_OR_OK", FieldKind::Text, 64, "ANOMALY_OR_OK", nullptr, "", EmptyField::Null, false},
    {55, "OBSERVATIONS", "Alfanumerico (64 car.)", FieldLevel::Master, "CORVELANE", "OBSERVATIONS", FieldKind::Text, 64, "OBSERVATIONS", nullptr, "", EmptyField::Null, false},
    {56, "SHIPM_TYPE", "Alfanumerico (10 car.)", FieldLevel::Master, "CORVELANE", "SHIPM_TYPE", FieldKind::Text, 10, "SHIPM_TYPE", nullptr, "", EmptyField::Null, false},
    {57, "DELETED_RIF", "Alfanumerico (30 car.)", FieldLevel::Detail, "CORVELANE_COLLI", "DELETED_RIF", FieldKind::Text, 30, "DELETED_RIF", nullptr, "", EmptyField::Null, false},
    {58, "LAST_FTP", "Data-ora", FieldLevel::Master, "CORVELANE", "LAST_FTP", FieldKind::DateTime, 0, "", "data-ora", "LAST_FTP", EmptyField::Null, false},
    {59, "PRODUCT", "Alfanumerico (10 car.)", FieldLevel::Detail, "CORVELANE_COLLI", "PRODUCT", FieldKind::Text, 10, "PRODUCT", nullptr, "", EmptyField::Null, false},
    {60, "PAIRS_QTY", "Intero", FieldLevel::Detail, "CORVELANE_COLLI", "PAIRS_QTY", FieldKind::Integer, 0, "", nullptr, "", EmptyField::Null, false},
    {61, "DESCRIPTION", "Alfanumerico (64 car.)", FieldLevel::Detail, "CORVELANE_COLLI", "DESCRIPTION", FieldKind::Text, 64, "DESCRIPTION", nullptr, "", EmptyField::Null, false},
    {62, "CRT_ON_PLT", "Intero", FieldLevel::Master, "CORVELANE", "CRT_ON_PLT", FieldKind::Integer, 0, "", nullptr, "", EmptyField::Null, false},
    {63, "LAST_UPDATE_DETAIL", "Data-ora", FieldLevel::Detail, "CORVELANE_COLLI", "LAST_UPDATE_DETAIL", FieldKind::DateTime, 0, "", "data-ora", "LAST_UPDATE_DETAIL", EmptyField::Null, false},
    {64, "PAIRS MASTER", "Intero", FieldLevel::Master, "CORVELANE", "PAIRS_MASTER", FieldKind::Integer, 0, "", nullptr, "", EmptyField::Null, false},
    {65, "TEL_COUNT", "Intero", FieldLevel::Master, "CORVELANE", "TEL_COUNT", FieldKind::Integer, 0, "", nullptr, "", EmptyField::Null, false},
    {66, "CODICEDEP", "Alfanumerico (10 car.)", FieldLevel::Master, "CORVELANE", "CODICEDEP", FieldKind::Text, 10, "CODICEDEP", nullptr, "", EmptyField::Null, false},
    {67, "FORNITOREDEP", "Alfanumerico (64 car.)", FieldLevel::Master, "CORVELANE", "FORNITOREDEP", FieldKind::Text, 64, "FORNITOREDEP", nullptr, "", EmptyField::Null, false},
    {68, "TIPOMERCE", "Alfanumerico (6 car.)", FieldLevel::Master, "CORVELANE", "TIPOMERCE", FieldKind::Text, 6, "TIPOMERCE", nullptr, "", EmptyField::Null, false},
    {69, "INFO1D", "Alfanumerico (64 car.)", FieldLevel::Detail, "CORVELANE_COLLI", "INFO1D", FieldKind::Text, 64, "INFO1D", nullptr, "", EmptyField::Null, false},
    {70, "INFO2D", "Alfanumerico (64 car.)", FieldLevel::Detail, "CORVELANE_COLLI", "INFO2D", FieldKind::Text, 64, "INFO2D", nullptr, "", EmptyField::Null, false},
    {71, "INFO3M", "Alfanumerico (64 car.)", FieldLevel::Master, "CORVELANE", "INFO3M", FieldKind::Text, 64, "INFO3M", nullptr, "", EmptyField::Null, false},
    {72, "INFO4M", "Alfanumerico (64 car.)", FieldLevel::Master, "CORVELANE", "INFO4M", FieldKind::Text, 64, "INFO4M", nullptr, "", EmptyField::Null, false},
    {73, "REQUESTED PAIRS", "Intero", FieldLevel::Detail, "CORVELANE_COLLI", "REQUESTED_PAIRS", FieldKind::Integer, 0, "", nullptr, "", EmptyField::Null, false},
    {74, "TOTAL REQUESTED PAIRS", "Intero", FieldLevel::Master, "CORVELANE", "TOTAL_REQUESTED_PAIRS", FieldKind::Integer, 0, "", nullptr, "", EmptyField::Null, false},
    {75, "CRT NET WEIGHT", "Decimale (2 dec.)", FieldLevel::Detail, "CORVELANE_COLLI", "CRT_NET_WEIGHT", FieldKind::Decimal, 2, "", nullptr, "", EmptyField::Zero, true},
    {76, "CRT GROSS WEIGHT", "Decimale (2 dec.)", FieldLevel::Detail, "CORVELANE_COLLI", "CRT_GROSS_WEIGHT", FieldKind::Decimal, 2, "", nullptr, "", EmptyField::Zero, true},
    {77, "CRT VOL", "Decimale (3 dec.)", FieldLevel::Detail, "CORVELANE_COLLI", "CRT_VOL", FieldKind::Decimal, 3, "", nullptr, "", EmptyField::Zero, true},
    {78, "INSURANCE_VALUE_DEP_DETAIL", "Decimale (2 dec.)", FieldLevel::Detail, "CORVELANE_COLLI", "INSURANCE_VALUE_DEP_DETAIL", FieldKind::Decimal, 2, "", nullptr, "", EmptyField::Zero, true},
    {79, "INSURANCE_VALUE_SHIP_DETAIL", "Decimale (2 dec.)", FieldLevel::Detail, "CORVELANE_COLLI", "INSURANCE_VALUE_SHIP_DETAIL", FieldKind::Decimal, 2, "", nullptr, "", EmptyField::Zero, true},
    {80, "Instal4", "Decimale (2 dec.)", FieldLevel::Master, "CORVELANE", "INSTAL4", FieldKind::Decimal, 2, "", "decimale", "Instal4", EmptyField::Null, false},
    {81, "Date4", "Data", FieldLevel::Master, "CORVELANE", "DATE4", FieldKind::Date, 0, "", "data", "Date4", EmptyField::Null, false},
    {82, "IDShipmentNoZelko", "Intero (uso interno)", FieldLevel::Master, "CORVELANE", "IDSHIPMENTNOZELKO", FieldKind::Integer, 0, "", nullptr, "", EmptyField::Null, false},
    {83, "NUMEROTRACKINGZELKO", "Alfanumerico (20 car.)", FieldLevel::Master, "CORVELANE", "NUMEROTRACKINGZELKO", FieldKind::Text, 20, "NUMEROTRACKINGZELKO", nullptr, "", EmptyField::Null, false},
    {84, "NUMEROTRACKINGPARTNERM", "Alfanumerico (20 car.)", FieldLevel::Master, "CORVELANE", "NUMEROTRACKINGPARTNERM", FieldKind::Text, 20, "NUMEROTRACKINGPARTNERM", nullptr, "", EmptyField::Null, false},
    {85, "NUMEROTRACKINGPARTNERD", "Alfanumerico (20 car.)", FieldLevel::Detail, "CORVELANE_COLLI", "NUMEROTRACKINGPARTNERD", FieldKind::Text, 20, "NUMEROTRACKINGPARTNERD", nullptr, "", EmptyField::Null, false},
    {86, "CORRIEREPARTNER", "Alfanumerico (20 car.)", FieldLevel::Master, "CORVELANE", "CORRIEREPARTNER", FieldKind::Text, 20, "CORRIEREPARTNER", nullptr, "", EmptyField::Null, false},
    {87, "CUST_NAME_CODE", "Alfanumerico (15 car.)", FieldLevel::Master, "CORVELANE", "CUST_NAME_CODE", FieldKind::Text, 15, "CUST_NAME_CODE", nullptr, "", EmptyField::Null, false},
    {88, "CUST_DELIVERY_CODE_FULL", "Alfanumerico (15 car.)", FieldLevel::Master, "CORVELANE", "CUST_DELIVERY_CODE_FULL", FieldKind::Text, 15, "CUST_DELIVERY_CODE_FULL", nullptr, "", EmptyField::Null, false},
    {89, "RESA", "Alfanumerico (15 car.)", FieldLevel::Master, "CORVELANE", "RESA", FieldKind::Text, 30, "RESA", nullptr, "", EmptyField::Null, false},
    {90, "VETTORE", "Alfanumerico (30 car.)", FieldLevel::Master, "CORVELANE", "VETTORE", FieldKind::Text, 30, "VETTORE", nullptr, "", EmptyField::Null, false},
    {91, "ERRORI_M", "Alfanumerico (128 car.)", FieldLevel::Master, "CORVELANE", "ERRORI_M", FieldKind::Text, 128, "ERRORI_M", nullptr, "", EmptyField::Null, false},
    {92, "CHIUSURA_ERRORI_M", "Intero (1/0)", FieldLevel::Master, "CORVELANE", "CHIUSURA_ERRORI_M", FieldKind::Flag, 0, "", nullptr, "", EmptyField::Null, false},
    {93, "IDPLT", "Alfanumerico (20 car.)", FieldLevel::Detail, "CORVELANE_COLLI", "IDPLT", FieldKind::Text, 20, "IDPLT", nullptr, "", EmptyField::Null, false},
    {94, "LUPLT", "Decimale (3 dec.)", FieldLevel::Detail, "CORVELANE_COLLI", "LUPLT", FieldKind::Decimal, 3, "", nullptr, "", EmptyField::Zero, true},
    {95, "LAPLT", "Decimale (3 dec.)", FieldLevel::Detail, "CORVELANE_COLLI", "LAPLT", FieldKind::Decimal, 3, "", nullptr, "", EmptyField::Zero, true},
    {96, "HPLT", "Decimale (3 dec.)", FieldLevel::Detail, "CORVELANE_COLLI", "HPLT", FieldKind::Decimal, 3, "", nullptr, "", EmptyField::Zero, true},
    {97, "VOLPLT", "Decimale (3 dec.)", FieldLevel::Detail, "CORVELANE_COLLI", "VOLPLT", FieldKind::Decimal, 3, "", nullptr, "", EmptyField::Zero, true},
    {98, "PESOPLT", "Decimale (3 dec.)", FieldLevel::Detail, "CORVELANE_COLLI", "PESOPLT", FieldKind::Decimal, 3, "", nullptr, "", EmptyField::Zero, true},
    {99, "TOTVOLPLT", "Decimale (3 dec.)", FieldLevel::Master, "CORVELANE", "TOTVOLPLT", FieldKind::Decimal, 3, "", nullptr, "", EmptyField::Zero, true},
    {100, "TOTPESOPLT", "Decimale (3 dec.)", FieldLevel::Master, "CORVELANE", "TOTPESOPLT", FieldKind::Decimal, 3, "", nullptr, "", EmptyField::Zero, true},
    {101, "ALBARAN", "Alfanumerico (30 car.)", FieldLevel::Detail, "CORVELANE_COLLI", "ALBARAN", FieldKind::Text, 30, "ALBARAN", nullptr, "", EmptyField::Null, false},
    {102, "QTY_ALBARAN", "Intero", FieldLevel::Detail, "CORVELANE_COLLI", "QTY_ALBARAN", FieldKind::Integer, 0, "", nullptr, "", EmptyField::Null, false},
    {103, "ShipmentNumberCli", "Alfanumerico (64 car.)", FieldLevel::Master, "CORVELANE", "SHIPMENTNUMBERCLI", FieldKind::Text, 64, "SHIPMENTNUMBERCLI", nullptr, "", EmptyField::Null, false},
    {104, "DAY_TIME_DELIVERY", "Alfanumerico (128 car.)", FieldLevel::Master, "CORVELANE", "DAY_TIME_DELIVERY", FieldKind::Text, 128, "DAY_TIME_DELIVERY", nullptr, "", EmptyField::Null, false},
    {105, "SERVICE_TARIFF", "Alfanumerico (32 car.)", FieldLevel::Master, "CORVELANE", "SERVICE_TARIFF", FieldKind::Text, 32, "SERVICE_TARIFF", nullptr, "", EmptyField::Null, false},
    {106, "SENDER_CODE", "Alfanumerico (10 car.)", FieldLevel::Master, "CORVELANE", "SENDER_CODE", FieldKind::Text, 10, "SENDER_CODE", nullptr, "", EmptyField::Null, false},
    {107, "NUMVIAGGIO", "Alfanumerico (12 car.)", FieldLevel::Master, "CORVELANE", "NUMVIAGGIO", FieldKind::Text, 12, "NUMVIAGGIO", nullptr, "", EmptyField::Null, false},
    {108, "DATAVIAGGIO", "Data", FieldLevel::Master, "CORVELANE", "DATAVIAGGIO", FieldKind::Date, 0, "", "", "DATAVIAGGIO", EmptyField::Null, false},
    {109, "CODVETTORE", "Alfanumerico (12 car.)", FieldLevel::Master, "CORVELANE", "CODVETTORE", FieldKind::Text, 12, "CODVETTORE", nullptr, "", EmptyField::Null, false},
    {110, "RAGGRUPPAMENTO", "Alfanumerico (12 car.)", FieldLevel::Master, "CORVELANE", "RAGGRUPPAMENTO", FieldKind::Text, 12, "RAGGRUPPAMENTO", nullptr, "", EmptyField::Null, false},
    {111, "CUSTOMS_MANAGEMENT", "Intero (1/0)", FieldLevel::Master, "CORVELANE", "CUSTOMS_MANAGEMENT", FieldKind::Flag, 0, "", nullptr, "", EmptyField::Null, false},
    {112, "SPECIAL_MANAGEMENT", "Intero (1/0)", FieldLevel::Master, "CORVELANE", "SPECIAL_MANAGEMENT", FieldKind::Flag, 0, "", nullptr, "", EmptyField::Null, false},
    {113, "NOTEDDT", "Alfanumerico (280 car.)", FieldLevel::Master, "CORVELANE", "NOTEDDT", FieldKind::Text, 280, "NOTEDDT", nullptr, "", EmptyField::Null, false},
    {114, "NOTEAGG", "Alfanumerico (70 car.)", FieldLevel::Master, "CORVELANE", "NOTEAGG", FieldKind::Text, 70, "NOTEAGG", nullptr, "", EmptyField::Null, false},
    {115, "NOTEINT", "Alfanumerico (200 car.)", FieldLevel::Master, "CORVELANE", "NOTEINT", FieldKind::Text, 200, "NOTEINT", nullptr, "", EmptyField::Null, false},
    {116, "STATUS_PRATICA", "Alfanumerico (25 car.)", FieldLevel::Master, "CORVELANE", "STATUS_PRATICA", FieldKind::Text, 25, "STATUS_PRATICA", nullptr, "", EmptyField::Null, false},
    {117, "NUMLISTAREPLICA", "Alfanumerico (30 car.)", FieldLevel::Master, "CORVELANE", "NUMLISTAREPLICA", FieldKind::Text, 30, "NUMLISTAREPLICA", nullptr, "", EmptyField::Null, false},
    {118, "TOTORDINILISTAREPLICA", "Intero", FieldLevel::Master, "CORVELANE", "TOTORDINILISTAREPLICA", FieldKind::Integer, 0, "", nullptr, "", EmptyField::Null, false},
    {119, "FileNumber01Replica", "Alfanumerico (20 car.)", FieldLevel::Master, "CORVELANE", "CORVELANE_NAME01REPLICA", FieldKind::Text, 20, "FileNumber01Replica", nullptr, "", EmptyField::Null, false},
    {120, "BarcodeZelko09Replica", "Alfanumerico (40 car.)", FieldLevel::Detail, "CORVELANE_COLLI", "BARCODEZELKO09REPLICA", FieldKind::Text, 40, "BarcodeZelko09Replica", nullptr, "", EmptyField::Null, false},
    {121, "QtaPrelev1CodartdentroUDSRep", "Intero", FieldLevel::Detail, "CORVELANE_COLLI", "QTAPRELEV1CODARTDENTROUDSREP", FieldKind::Integer, 0, "", nullptr, "", EmptyField::Null, false},
    {122, "QtaPrelevMIXCodartdentroUDSRep", "Intero", FieldLevel::Detail, "CORVELANE_COLLI", "QTAPRELEVMIXCODARTDENTROUDSREP", FieldKind::Integer, 0, "", nullptr, "", EmptyField::Null, false},
    {123, "NumeroCartoni1_PLT", "Intero", FieldLevel::Detail, "CORVELANE_COLLI", "NUMEROCARTONI1_PLT", FieldKind::Integer, 0, "", nullptr, "", EmptyField::Null, false},
    {124, "NumViaggioReplica", "Alfanumerico (12 car.)", FieldLevel::Master, "CORVELANE", "NUMVIAGGIOREPLICA", FieldKind::Text, 12, "NumViaggioReplica", nullptr, "", EmptyField::Null, false},
    {125, "dataviaggioReplica", "Data-ora", FieldLevel::Master, "CORVELANE", "DATAVIAGGIOREPLICA", FieldKind::DateTime, 0, "", "data-ora", "dataviaggioReplica", EmptyField::Null, false},
    {126, "MagaClientereplica", "Alfanumerico (30 car.)", FieldLevel::Master, "CORVELANE", "MAGACLIENTEREPLICA", FieldKind::Text, 30, "MagaClientereplica", nullptr, "", EmptyField::Null, false},
    {127, "NumSagomeReplica", "Intero", FieldLevel::Master, "CORVELANE", "NUMSAGOMEREPLICA", FieldKind::Integer, 0, "", nullptr, "", EmptyField::Null, false},
    {128, "CodSocReplica", "Alfanumerico (2 car.)", FieldLevel::Master, "CORVELANE", "CODSOCREPLICA", FieldKind::Text, 2, "CodSocReplica", nullptr, "", EmptyField::Null, false},
    {129, "CustAddress", "Alfanumerico (64 car.)", FieldLevel::Master, "CORVELANE", "CUSTADDRESS", FieldKind::Text, 64, "CustAddress", nullptr, "", EmptyField::Null, false},
    {130, "CustPostCode", "Alfanumerico (10 car.)", FieldLevel::Master, "CORVELANE", "CUSTPOSTCODE", FieldKind::Text, 10, "CustPostCode", nullptr, "", EmptyField::Null, false},
    {131, "CustCity", "Alfanumerico (64 car.)", FieldLevel::Master, "CORVELANE", "CUSTCITY", FieldKind::Text, 64, "CustCity", nullptr, "", EmptyField::Null, false},
    {132, "CustProvince", "Alfanumerico (2 car.)", FieldLevel::Master, "CORVELANE", "CUSTPROVINCE", FieldKind::Text, 2, "CUSTPROVINCE", nullptr, "", EmptyField::Null, false},
    {133, "CustCountry", "Alfanumerico (64 car.)", FieldLevel::Master, "CORVELANE", "CUSTCOUNTRY", FieldKind::Text, 64, "CustCountry", nullptr, "", EmptyField::Null, false},
    {134, "CustVat", "Alfanumerico (64 car.)", FieldLevel::Master, "CORVELANE", "CUSTVAT", FieldKind::Text, 64, "CustVat", nullptr, "", EmptyField::Null, false},
};
// clang-format on

QString padded(const QString& text, int width) {
    // Fills on the right with spaces up to width. leftJustified does not truncate by default, so a
    // text already at or past width comes back whole, and a too-long cell pushes the later cells
    // of that line to the right instead of being cut.
    return text.leftJustified(width, QLatin1Char(' '));
}

} // namespace

// Joins the table and column with a dot, the form helpLine puts in its last cell; for example
// field 11 gives CORVELANE.CUSTOMER_NAME and field 5 gives CORVELANE_COLLI.MODEL.
QString ShipmentField::qualifiedColumn() const {
    // QLatin1String reads the table and column pointers as Latin-1 text, which suits the plain
    // ASCII names every row uses.
    return QLatin1String(table) + QLatin1Char('.') + QLatin1String(column);
}

// Returns a view of the whole constant table in its declared order, which is position order from 1
// upward, so iterating it walks the fields as they stand in a file line. The array is a
// namespace-scope constant, so the span stays valid for the whole program and callers need not
// copy it.
std::span<const ShipmentField> ShipmentFields::all() {
    // The rows include the layout's special cases. Only Quantity (10) and Tot. Q.ty shipment (31)
    // mark an empty field EmptyField::Invalid. Fields 32, 33, 45, 46, 75 to 79 and 94 to 100 mark
    // it EmptyField::Zero. Only 75 to 79 and 94 to 100 also read an invalid decimal as 0, and
    // those rows carry no invalid-value kind word.
    return kFields;
}

// Looks up a field by its 1-based position in the file layout, the same number the help page
// prints in its first cell, not by a 0-based array index.
const ShipmentField& ShipmentFields::at(int position) {
    // Rejects 0, negative positions and anything past Count with std::out_of_range before
    // indexing, so a bad position never reads outside the array; at(0) throws, while at(1) returns
    // File Number.
    if (position < 1 || position > Count)
        throw std::out_of_range("shipment field position out of range");
    // The table lists positions in order starting at 1, so the entry at index position - 1 carries
    // that same position. For example, at(71) returns the row at index 70, INFO3M, and at(119)
    // returns FileNumber01Replica, which maps to CORVELANE.CORVELANE_NAME01REPLICA.
    return kFields[position - 1];
}

// Builds one help row from five cells joined by " | ": the position padded to 4, the label padded
// to 30, the help type padded to 23, MASTER or DETAIL padded to 7, and the qualified column,
// unpadded, as the last cell. Labels and help types are decoded as UTF-8, which keeps the accented
// letter in field 42's label intact.
QString ShipmentFields::helpLine(const ShipmentField& field) {
    // Formats the position in base 10 with leading zeros to at least two digits. So 5 becomes "05"
    // and 42 stays "42", while 134 stays "134" because the width is a minimum and not a cap;
    // padding to 4 then gives "05  " or "134 ".
    const QString position = QStringLiteral("%1").arg(field.position, 2, 10, QLatin1Char('0'));
    // For field 5 this gives "05  " + " | " + "Article code" padded to 30 + " | " + "Alfanumerico
    // (40 car.)" (22 characters) padded to 23 + " | " + "DETAIL " + " | " +
    // "CORVELANE_COLLI.MODEL". For field 134 the level cell reads "MASTER " and the last cell
    // reads CORVELANE.CUSTVAT. The level cell comes from the level member alone, not from the
    // table name.
    QString line =
        padded(position, 4) + QStringLiteral(" | ") + padded(QString::fromUtf8(field.label), 30) +
        QStringLiteral(" | ") + padded(QString::fromUtf8(field.helpType), 23) + QStringLiteral(" | ") +
        padded(field.level == FieldLevel::Master ? QStringLiteral("MASTER") : QStringLiteral("DETAIL"), 7) +
        QStringLiteral(" | ") + field.qualifiedColumn();
    // Appends the note that "," is the separator only to the row whose position equals EMail1,
    // after its qualified column, so only that row's last cell runs past the column name.
    if (field.position == EMail1)
        line += QStringLiteral(" (\",\" come separatore)");
    // The row has no line end; helpPage keeps each row as its own list entry.
    return line;
}

// Assembles the whole help page as a list with one entry per printed line, so callers decide how
// to join or show the lines.
QStringList ShipmentFields::helpPage() {
    // The heading's titles stand over the five cells helpLine writes: position, name, type,
    // master/detail and the physical database column. This text sets both the rule's length and
    // where the rule keeps its bars.
    const QString heading = QStringLiteral("Pos | Nome                           | Tipo                    | "
                                           "Mast/Det| Campo fisico nel Database");
    // The rule has the heading's length, so the two lines end at the same column whatever the
    // heading text becomes.
    QString rule(heading.size(), QLatin1Char('_'));
    // Copies each '|' of the heading into the rule at the same index, so the rule shows the cell
    // dividers; the heading start "Pos | Nome" gives the rule start "____|_____".
    for (qsizetype i = 0; i < heading.size(); ++i)
        if (heading[i] == QLatin1Char('|'))
            rule[i] = QLatin1Char('|');
    // The page opens with a sentence introducing the layout the procedure recognises and an empty
    // line, then the heading and its rule, so the first field row sits at index 4.
    QStringList lines{QStringLiteral("Il tracciato riconosciuto dalla procedura è il seguente:"), QString(),
                      heading, rule};
    // Adds one row per table entry in table order, positions 1 upward, so the page has four lines
    // more than the table has entries.
    for (const ShipmentField& field : kFields)
        lines << helpLine(field);
    // The lines come back unjoined; each field row ends at its qualified column or, for EMail1, at
    // the separator note.
    return lines;
}

} // namespace corvelane
