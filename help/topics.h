// Help topic numbers: the one place the programs and the help texts agree on.
// help/texts/ carries a topic for every number below; the builder refuses a
// text whose number is missing here (see kAllTopics).
#pragma once

#include <array>
#include <cstdint>

namespace norva {

using HelpTopicNumber = int16_t;

// 0 disables F1.
inline constexpr HelpTopicNumber kTopicNone = 0;

// General topics.
inline constexpr HelpTopicNumber kTopicUsingHelp = 1;      // set by the help start-up
inline constexpr HelpTopicNumber kTopicKeys = 2;           // keys that work everywhere
inline constexpr HelpTopicNumber kTopicContents = 3;       // the default topic
inline constexpr HelpTopicNumber kTopicDataFiles = 4;      // data directory and its files
inline constexpr HelpTopicNumber kTopicExportUtility = 5;  // the export utility
inline constexpr HelpTopicNumber kTopicConverter = 6;      // the v2 data converter
inline constexpr HelpTopicNumber kTopicAuthorsEditor = 7;  // the authors editor
inline constexpr HelpTopicNumber kTopicProgramMenu = 8;    // the program menu

// Start-up warnings and screens.
inline constexpr HelpTopicNumber kTopicWrongVersion = 9;
inline constexpr HelpTopicNumber kTopicPasswordFailure = 10;
inline constexpr HelpTopicNumber kTopicLowMemory = 11;
inline constexpr HelpTopicNumber kTopicPassword = 12;  // the password box
inline constexpr HelpTopicNumber kTopicMasterFileMissing = 13;
inline constexpr HelpTopicNumber kTopicDataPath = 33;

// Database program.
inline constexpr HelpTopicNumber kTopicTooManyEntries = 14;
inline constexpr HelpTopicNumber kTopicDeleteTitle = 15;
inline constexpr HelpTopicNumber kTopicAddIssues = 16;  // the add-new-issues flow
inline constexpr HelpTopicNumber kTopicIssueRangeTooLong = 25;
inline constexpr HelpTopicNumber kTopicMainMenu = 26;
inline constexpr HelpTopicNumber kTopicStatistics = 27;
inline constexpr HelpTopicNumber kTopicQuit = 28;
inline constexpr HelpTopicNumber kTopicCreatorList = 31;
inline constexpr HelpTopicNumber kTopicNewCreatorName = 34;
inline constexpr HelpTopicNumber kTopicQuantityNeeded = 35;
inline constexpr HelpTopicNumber kTopicEditRoutine = 57;
inline constexpr HelpTopicNumber kTopicBulkUpdate = 58;
inline constexpr HelpTopicNumber kTopicTitleNameInput = 59;

// Issue entry form, one per field.
inline constexpr HelpTopicNumber kTopicFieldType = 40;
inline constexpr HelpTopicNumber kTopicFieldIssue = 41;
// Shared by the CONDITION field, the condition pop-up and the printer dialog.
inline constexpr HelpTopicNumber kTopicFieldCondition = 42;
inline constexpr HelpTopicNumber kTopicConditionList = 42;
inline constexpr HelpTopicNumber kTopicSelectPrinter = 42;
inline constexpr HelpTopicNumber kTopicFieldNearMint = 49;
inline constexpr HelpTopicNumber kTopicFieldValue = 50;
inline constexpr HelpTopicNumber kTopicFieldCost = 51;
inline constexpr HelpTopicNumber kTopicFieldQuantity = 52;
inline constexpr HelpTopicNumber kTopicFieldComments = 53;
inline constexpr HelpTopicNumber kTopicFieldTo = 54;
inline constexpr HelpTopicNumber kTopicFieldCreators = 55;
inline constexpr HelpTopicNumber kTopicOver700Entries = 56;

// Printer faults (PrinterReady).
inline constexpr HelpTopicNumber kTopicPrinterPaperOut = 36;
inline constexpr HelpTopicNumber kTopicPrinterOffLine = 37;
inline constexpr HelpTopicNumber kTopicPrinterBusy = 38;
inline constexpr HelpTopicNumber kTopicPrinterError = 39;

// Maintenance functions and reports of the database program.
inline constexpr HelpTopicNumber kTopicRespellTitle = 60;
inline constexpr HelpTopicNumber kTopicTitleDescription = 61;
inline constexpr HelpTopicNumber kTopicChangePassword = 62;
inline constexpr HelpTopicNumber kTopicOptionsSetup = 63;
inline constexpr HelpTopicNumber kTopicReportMenu = 64;
inline constexpr HelpTopicNumber kTopicReportTitleList = 65;
inline constexpr HelpTopicNumber kTopicReportTitleEntries = 66;
inline constexpr HelpTopicNumber kTopicReportInventory = 67;
inline constexpr HelpTopicNumber kTopicReportMissingIssues = 68;
inline constexpr HelpTopicNumber kTopicReportCreator = 69;
inline constexpr HelpTopicNumber kTopicReportOutput = 70;  // screen, printer or file

// Every number above, for the builder's check that each has a text.
inline constexpr std::array kAllTopics = {
    kTopicUsingHelp,
    kTopicKeys,
    kTopicContents,
    kTopicDataFiles,
    kTopicExportUtility,
    kTopicConverter,
    kTopicAuthorsEditor,
    kTopicProgramMenu,
    kTopicWrongVersion,
    kTopicPasswordFailure,
    kTopicLowMemory,
    kTopicPassword,
    kTopicMasterFileMissing,
    kTopicTooManyEntries,
    kTopicDeleteTitle,
    kTopicAddIssues,
    kTopicIssueRangeTooLong,
    kTopicMainMenu,
    kTopicStatistics,
    kTopicQuit,
    kTopicCreatorList,
    kTopicDataPath,
    kTopicNewCreatorName,
    kTopicQuantityNeeded,
    kTopicPrinterPaperOut,
    kTopicPrinterOffLine,
    kTopicPrinterBusy,
    kTopicPrinterError,
    kTopicFieldType,
    kTopicFieldIssue,
    kTopicFieldCondition,
    kTopicFieldNearMint,
    kTopicFieldValue,
    kTopicFieldCost,
    kTopicFieldQuantity,
    kTopicFieldComments,
    kTopicFieldTo,
    kTopicFieldCreators,
    kTopicOver700Entries,
    kTopicEditRoutine,
    kTopicBulkUpdate,
    kTopicTitleNameInput,
    kTopicRespellTitle,
    kTopicTitleDescription,
    kTopicChangePassword,
    kTopicOptionsSetup,
    kTopicReportMenu,
    kTopicReportTitleList,
    kTopicReportTitleEntries,
    kTopicReportInventory,
    kTopicReportMissingIssues,
    kTopicReportCreator,
    kTopicReportOutput,
};

}  // namespace norva
