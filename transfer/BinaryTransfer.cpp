/*
 * Runs binary file transfers over a station link, as sender and as receiver, using control
 * sequences made of SOH and a code byte read from the station's item ring. The sender packs each
 * file into a temporary copy when that is strictly smaller and sends a header with name, sizes and
 * method. It then waits for an accept that carries a resume offset, after which DataStep hands out
 * one encoded byte per call and finishes with SOH and the end code. The receiver refuses, fails or
 * accepts a header into a partial file, writes data under outMutex_ (the dispatch thread writes
 * too), and on end unpacks or moves the file. Flags, panel_ and the two tail states are shared by
 * every path, and Refresh must run periodically so that FollowTails can end a tail by time.
 */
#include "transfer/BinaryTransfer.h"

#include "transfer/Pklib.h"
#include "transfer/PklibFiles.h"
#include "transfer/ReceivedNames.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace tarvis {

namespace {

// Ring items at or above this value carry a status byte in their low eight bits instead of text;
// ReadText hands them to StatusInline.
constexpr std::uint32_t kStatusFlag = 0x8000;
// Station commands: a later file's header is preceded by 41, 46 and 49 and followed by 51 and 56;
// 59 goes out wherever dispatch resumes after an answer or an abort.
constexpr std::uint8_t kCmdSetup41 = 0x41;
constexpr std::uint8_t kCmdSetup46 = 0x46;
constexpr std::uint8_t kCmdSetup49 = 0x49;
constexpr std::uint8_t kCmdSetup51 = 0x51;
constexpr std::uint8_t kCmdSetup56 = 0x56;
constexpr std::uint8_t kCmdSetup59 = 0x59;
// Waiting for the code byte after SOH.
constexpr int kCodeTimeoutMs = kFieldTimeoutMs;

// Method names as they travel in the header's last field.
const char* const kPklib = "PKLIB";
const char* const kNone = "NONE";
// Suffix shared by the sender's compressed copy and the receiver's partial file; the receiver
// finds a partial file again by name stem plus this suffix to resume it.
const char* const kTemporaryExtension = ".__$";

std::string ErrorText(int error) {
    return std::strerror(error);
}

// Only a is uppercased, so b must already be uppercase; "pklib" matches "PKLIB", while "PKLIBX"
// fails on length alone.
bool EqualsIgnoringCase(const std::string& a, const char* b) {
    const std::size_t n = std::strlen(b);
    if (a.size() != n) {
        return false;
    }
    for (std::size_t i = 0; i < n; ++i) {
        if (std::toupper(static_cast<unsigned char>(a[i])) != b[i]) {
            return false;
        }
    }
    return true;
}

// Splits on '/' only; a path ending in '/' gives an empty name.
std::string BaseName(const std::string& path) {
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// A name as it travels in the header: bytes that would end a field become "_".
std::string HeaderName(const std::string& name) {
    // Only bytes below 0x20 are replaced: "a\tb" goes out as "a_b", and bytes from 0x80 up pass
    // unchanged.
    std::string out;
    for (const char ch : name) {
        const auto c = static_cast<unsigned char>(ch);
        out.push_back(c < 0x20 ? '_' : ch);
    }
    return out;
}

long long FileLength(const std::string& path) {
    struct stat st {};
    // Returns -1 when stat fails, leaving errno for the caller's ErrorText.
    return ::stat(path.c_str(), &st) == 0 ? static_cast<long long>(st.st_size) : -1;
}

// Decompression into a file that may not grow past the announced size.
struct CappedOutput {
    // in is the packed partial file, out the unpacked target; limit is the announced file size and
    // written counts the bytes accepted so far.
    std::FILE* in = nullptr;
    std::FILE* out = nullptr;
    std::int64_t limit = 0;
    std::int64_t written = 0;
    bool overrun = false;
    bool writeFailed = false;
    int error = 0;
};

// Feeds decompress from the packed file; *size is the most it may take, and 0 is returned at end
// of file or on a read error.
unsigned CappedRead(char* buffer, unsigned* size, void* user) {
    auto* c = static_cast<CappedOutput*>(user);
    return static_cast<unsigned>(std::fread(buffer, 1, *size, c->in));
}

// Keeps at most limit bytes: with limit 100 and written 96, a block of 10 writes only 4, sets
// overrun and brings written to 100. Once overrun or a write failure is recorded, every later
// block is dropped, and Unpack judges the result.
void CappedWrite(char* buffer, unsigned* size, void* user) {
    auto* c = static_cast<CappedOutput*>(user);
    if (c->overrun || c->writeFailed) {
        return;
    }
    std::int64_t n = *size;
    if (c->written + n > c->limit) {
        c->overrun = true;
        n = c->limit - c->written;
    }
    if (n > 0 && std::fwrite(buffer, 1, static_cast<std::size_t>(n), c->out) !=
                     static_cast<std::size_t>(n)) {
        c->writeFailed = true;
        c->error = errno;
    }
    c->written += n;
}

} // namespace

// Prefixes each 0x80 or 0x81 with 0x81: {0x01,0x80} becomes {0x01,0x81,0x80}. Everything else
// passes unchanged.
TransferBytes HostEscaped(const TransferBytes& air) {
    TransferBytes out;
    out.reserve(air.size());
    for (const char ch : air) {
        const auto c = static_cast<unsigned char>(ch);
        if (c == 0x80 || c == 0x81) {
            out.push_back(static_cast<char>(0x81));
        }
        out.push_back(ch);
    }
    return out;
}

// 0x00 and 0x01 cannot go as themselves because 0x01 is SOH; they become SOH plus a code that the
// receiver's ControlSequence turns back into a data byte through OnDataControl. 0x80 and 0x81 get
// a 0x81 prefix, and every other byte is sent as is.
TransferBytes EncodeDataByte(std::uint8_t b) {
    switch (b) {
    case 0x00:
        return {static_cast<char>(kSoh), static_cast<char>(kXferByte00)};
    case 0x01:
        return {static_cast<char>(kSoh), static_cast<char>(kXferByte01)};
    case 0x80:
    case 0x81:
        return {static_cast<char>(0x81), static_cast<char>(b)};
    default:
        return {static_cast<char>(b)};
    }
}

// Accepts plain digits only (no sign or spaces), at most kNumberField of them, with a value up to
// 0x7FFFFFFF. "2147483647" parses, while "2147483648", "12a" and "" give nullopt. The per-digit
// check also keeps the 64-bit sum from overflowing.
std::optional<std::int64_t> ParseDecimalField(const std::string& field) {
    if (field.empty() || field.size() > kNumberField) {
        return std::nullopt;
    }
    std::int64_t value = 0;
    for (const char ch : field) {
        if (ch < '0' || ch > '9') {
            return std::nullopt;
        }
        value = value * 10 + (ch - '0');
        if (value > 0x7FFFFFFF) {
            return std::nullopt;
        }
    }
    return value;
}

// Hours get a leading "0" only below 10: 3725 s gives h=1, m=2, sec=5, shown as "01:02:05"; 36000
// s gives "10:00:00".
std::string ElapsedText(std::int64_t s) {
    const std::int64_t h = s / 3600;
    const std::int64_t m = (s - 3600 * h) / 60;
    const std::int64_t sec = s - 3600 * h - 60 * m;
    char text[48];
    std::snprintf(text, sizeof text, "%s%lld:%02lld:%02lld", h < 10 ? "0" : "",
                  static_cast<long long>(h), static_cast<long long>(m),
                  static_cast<long long>(sec));
    return text;
}

BinaryTransfer::BinaryTransfer(TransferStation& station, TransferOperator& op,
                               TransferFlags flags, std::string homeFolder,
                               std::string downloadFolder, std::string tempFolder)
    : station_(station), op_(op), flags_(flags), home_(std::move(homeFolder)),
      download_(std::move(downloadFolder)), tempFolder_(std::move(tempFolder)) {
    // Each non-empty folder ends in '/' so that names can be appended directly; an empty folder
    // stays empty.
    for (std::string* folder : {&home_, &download_, &tempFolder_}) {
        if (!folder->empty() && folder->back() != '/') {
            folder->push_back('/');
        }
    }
}

BinaryTransfer::~BinaryTransfer() {
    CloseFiles();
}

bool BinaryTransfer::Active() const {
    // HoldTail sets sending and DropTail sets receiving, so during a tail the flags alone would
    // look busy; a tail counts as idle so that a new header or send can start.
    if (holdingTail_ || droppingTail_) {
        return false;
    }
    return flags_.receiving || flags_.sendingData || flags_.awaitingReply || flags_.sending ||
           reportDue_;
}

// ---------------------------------------------------------------- reading the ring

std::optional<std::uint8_t> BinaryTransfer::ReadText(int timeoutMs) {
    // Returns the next byte the peer sent. Status items are handled inline and the station's
    // echoes are shown, both skipped; nullopt comes on timeout, or once a status item has recorded
    // that the link is gone.
    for (;;) {
        const std::optional<std::uint32_t> item = station_.NextItem(timeoutMs);
        if (!item) {
            return std::nullopt;
        }
        const auto value = static_cast<std::uint8_t>(*item & 0xFF);
        if (*item >= kStatusFlag) {
            station_.StatusInline(value);
            if (linkGone_) {
                // The rest of the sequence will never come.
                return std::nullopt;
            }
        } else if (station_.Echoing()) {
            // The station's own echoes are never part of what the peer sent.
            station_.ShowEcho(value);
        } else {
            return value;
        }
    }
}

// Each shape is read up to its end byte. Bytes past the width are dropped but reading goes on to
// the end byte, so the stream stays aligned and tooLong reports the loss. fields must hold at
// least as many strings as there are shapes; a timeout returns false with later fields unread.
bool BinaryTransfer::ReadFields(std::initializer_list<FieldShape> shapes, std::string* fields,
                                bool& tooLong) {
    tooLong = false;
    for (const FieldShape& shape : shapes) {
        std::string& field = *fields++;
        field.clear();
        for (;;) {
            const std::optional<std::uint8_t> c = ReadText(kFieldTimeoutMs);
            if (!c) {
                return false;
            }
            if (*c == shape.end) {
                break;
            }
            if (field.size() < shape.width) {
                field.push_back(static_cast<char>(*c));
            } else {
                tooLong = true;
            }
        }
    }
    return true;
}

void BinaryTransfer::SendSequence(std::uint8_t code, const TransferBytes& body) {
    TransferBytes air{static_cast<char>(kSoh), static_cast<char>(code)};
    air += body;
    // Counts the unescaped length: SOH, the code and a 3-byte body add 5, even if escaping makes
    // the sent text longer.
    ownEchoes_ += static_cast<std::int64_t>(air.size());
    station_.SendText(HostEscaped(air));
}

// Consumes one expected echo of this station's own sequences per call, never going below zero.
bool BinaryTransfer::TakeOwnEcho() {
    if (ownEchoes_ <= 0) {
        return false;
    }
    --ownEchoes_;
    return true;
}

// ---------------------------------------------------------------- control sequences

void BinaryTransfer::Control() {
    // While this is set, LinkGone only records the end, because ReadText may be mid-sequence. The
    // recorded end is reset before EndForLink runs, so it is handled exactly once.
    inControl_ = true;
    ControlSequence();
    inControl_ = false;
    if (linkGone_) {
        const LinkEnd how = *linkGone_;
        linkGone_.reset();
        EndForLink(how);
    }
}

void BinaryTransfer::ControlSequence() {
    // Dispatch is paused only while the code byte is read; handlers that read fields pause it
    // again themselves and resume it when done.
    station_.SetDispatchPaused(true);
    const std::optional<std::uint8_t> code = ReadText(kCodeTimeoutMs);
    station_.SetDispatchPaused(false);
    if (!code) {
        return;
    }
    switch (*code) {
    case kXferHeader:
    case kXferHeaderAlt:
        // A new file ends whatever was left of the last one.
        EndTails();
        OnHeader();
        return;
    // Accept and refuse are ignored unless a header awaits its answer, so a stray answer changes
    // nothing.
    case kXferAccept:
        if (flags_.awaitingReply) {
            OnAccept();
        }
        return;
    case kXferRefuse:
        if (flags_.awaitingReply) {
            OnRefuse();
        }
        return;
    case kXferByte00:
    case kXferByte01:
    case kXferEnd:
        // During a dropped tail these codes only count toward tailBytes_, which FollowTails
        // watches for silence.
        if (droppingTail_) {
            ++tailBytes_;
        } else if (flags_.receiving && *code == kXferEnd) {
            OnEnd();
        } else if (flags_.receiving) {
            OnDataControl(*code == kXferByte00 ? 0x00 : 0x01);
        }
        return;
    case kXferTailEnd:
        if (droppingTail_) {
            EndTails();
        }
        return;
    case kXferComplete:
    case kXferFailed:
        // A report is taken only while one can be due: after the data started, while awaiting an
        // answer, or while sending.
        if (reportDue_ || flags_.awaitingReply || flags_.sendingData) {
            OnReport(*code == kXferComplete);
        }
        return;
    case kXferAbort:
        // An abort is ignored when idle or during a tail, since Active is false then.
        if (Active()) {
            OnPeerAbort();
        }
        return;
    case kXferFax:
        if (fax_) {
            fax_();
        }
        return;
    default:
        // 01 83 and every other code: both bytes are gone.
        return;
    }
}

// ---------------------------------------------------------------- sender

void BinaryTransfer::SendFiles(const std::vector<std::string>& paths) {
    // Empty lists and calls during a transfer are ignored. filesRemaining_ counts the current file
    // as well.
    if (paths.empty() || Active()) {
        return;
    }
    EndTails();
    files_ = paths;
    nextIndex_ = 0;
    filesRemaining_ = static_cast<int>(paths.size());
    flags_.awaitingReply = true;
    // If the first file cannot be prepared, the whole batch is dropped; later files that fail are
    // skipped in OnReport instead.
    if (!PrepareNext()) {
        flags_.awaitingReply = false;
        filesRemaining_ = 0;
        return;
    }
    Announce(true);
}

bool BinaryTransfer::PrepareNext() {
    // Copied before nextIndex_ advances. OnReport's count of remaining files keeps nextIndex_
    // inside files_.
    const std::string path = files_[nextIndex_++];
    fileName_ = BaseName(path);
    const long long length = FileLength(path);
    if (length < 0) {
        op_.Message("Cannot read " + path + ": " + ErrorText(errno), "ERROR", true);
        return false;
    }
    fileSize_ = length;
    // The compressed copy goes to a fresh file of the temporary folder, so that no file of the
    // operator's (not even one named like it) is ever written or removed for it.
    std::string pattern = tempFolder_ + NameStem(fileName_) + ".XXXXXX" + kTemporaryExtension;
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    // mkstemps fills the six X characters and leaves the 4-character suffix in place. The file is
    // created exclusively and closed at once; only its unique name is used.
    const int fd = ::mkstemps(name.data(), static_cast<int>(std::strlen(kTemporaryExtension)));
    if (fd < 0) {
        op_.Message("PKLIB Implode failed!", "ERROR", true);
        return false;
    }
    ::close(fd);
    const std::string temporary(name.data());
    const PklibFileResult packed = pklibCompressFile(path, temporary);
    if (!packed.ok()) {
        ::unlink(temporary.c_str());
        op_.Message("PKLIB Implode failed!", "ERROR", true);
        return false;
    }
    sentCount_ = 0;
    sentDisplayCount_ = 0;
    transferSize_ = static_cast<std::int64_t>(packed.bytesOut);
    // Packing is used only when strictly smaller: a 1000-byte file that packs to 1000 bytes goes
    // as NONE with transferSize_ 1000, and its temporary copy is removed.
    if (transferSize_ < fileSize_) {
        method_ = kPklib;
        sendPath_ = temporary;
        ownTemporary_ = temporary;
    } else {
        method_ = kNone;
        transferSize_ = fileSize_;
        if (::unlink(temporary.c_str()) != 0) {
            op_.Message("Cannot remove file: " + temporary, "", false);
        }
        sendPath_ = path;
        ownTemporary_.clear();
    }
    endQueued_ = false;

    panel_ = TransferPanel{};
    panel_.visible = true;
    // The first file of a batch gets a shorter button text than the files after it.
    panel_.button = nextIndex_ == 1 ? "&Abort" : "&Abort Transfer";
    panel_.label = "Sending Binary File";
    panel_.fileName = fileName_;
    panel_.fileSize = std::to_string(fileSize_);
    panel_.compSize = std::to_string(transferSize_);
    panel_.method = method_;
    panel_.gaugeMax = transferSize_;
    StartClock();
    Changed();
    return true;
}

void BinaryTransfer::Announce(bool first) {
    const char sep = static_cast<char>(kFieldEnd);
    // Four fields (name, file size, transfer size, method), separated by kFieldEnd and closed by
    // kSequenceEnd, match the four shapes OnHeader reads.
    TransferBytes header = HeaderName(fileName_) + sep + std::to_string(fileSize_) + sep +
                           std::to_string(transferSize_) + sep + method_ +
                           static_cast<char>(kSequenceEnd);
    if (first) {
        station_.WaitForEmptyQueue();
        if (!flags_.awaitingReply) {
            // The link went (or the operator aborted) while the queue drained.
            return;
        }
        flags_.sending = true;
        SendSequence(kXferHeader, header);
        return;
    }
    // Later files, called from OnReport, are bracketed by station commands, and awaitingReply is
    // set again only after their header is queued.
    station_.SendCommand(kCmdSetup41);
    station_.SendCommand(kCmdSetup46);
    station_.SendCommand(kCmdSetup49);
    flags_.sending = true;
    SendSequence(kXferHeader, header);
    flags_.awaitingReply = true;
    station_.SendCommand(kCmdSetup51);
    station_.SendCommand(kCmdSetup56);
}

void BinaryTransfer::OnAccept() {
    // Reads one offset field. An empty field or a single NUL (what a receiver sends for a fresh
    // file) means start at 0; digits give a resume point. With "500" and transferSize_ 1200, the
    // file is read from byte 500 and the counts start at 500.
    flags_.awaitingReply = false;
    station_.SetDispatchPaused(true);
    std::string field;
    bool tooLong = false;
    const bool read = ReadFields({{kSequenceEnd, kOffsetField}}, &field, tooLong);
    // The link went during the read; Control ends the transfer once this returns.
    if (!read && linkGone_) {
        station_.SetDispatchPaused(false);
        return;
    }
    std::optional<std::int64_t> offset;
    if (read && !tooLong) {
        offset = (field.empty() || field == std::string(1, '\0')) ? std::optional<std::int64_t>(0)
                                                                   : ParseDecimalField(field);
    }
    panel_.gaugeMax = transferSize_;
    // An offset past transferSize_, an unreadable one or a too-long field aborts the file and
    // drops the rest of the batch.
    if (!offset || *offset > transferSize_) {
        // An answer that cannot be followed: the peer is told the transfer is off.
        station_.SetDispatchPaused(false);
        SendSequence(kXferAbort);
        reportDue_ = false;
        flags_.sending = false;
        flags_.sendingData = false;
        RemoveOwnTemporary();
        panel_.completeFail = "Failed!";
        panel_.button = "O&K";
        Changed();
        AppendLog(false);
        filesRemaining_ = 0;
        station_.SendCommand(kCmdSetup59);
        return;
    }
    // Before the first data byte can go: the 80 59 below keeps the user interface alive, and
    // the bytes the pump sends meanwhile must stay counted.
    station_.ResetBytesInFlight();
    in_ = std::fopen(sendPath_.c_str(), "rb");
    // If the open fails, only a message appears: the sending flags stay off and no report is
    // expected.
    if (in_ != nullptr) {
        if (*offset != 0) {
            std::fseek(in_, static_cast<long>(*offset), SEEK_SET);
            sentCount_ = *offset;
            sentDisplayCount_ = *offset;
        }
        flags_.sendingData = true;
        flags_.sending = true;
        reportDue_ = true;
    } else {
        op_.Message("Cannot read " + sendPath_ + ": " + ErrorText(errno), "ERROR", true);
    }
    station_.SetDispatchPaused(false);
    station_.SendCommand(kCmdSetup59);
}

// Hands out at most one data byte per call. The call that sends the last byte also closes the
// file, removes the packed copy and appends SOH plus the end code: with transferSize_ 3, calls
// return one byte, one byte, the last byte with the end marker, then nothing.
TransferBytes BinaryTransfer::DataStep() {
    TransferBytes out;
    if (in_ == nullptr || endQueued_) {
        return out;
    }
    if (sentCount_ < transferSize_) {
        const int c = std::fgetc(in_);
        // A file that shrank under the sender still goes out at its announced length.
        out = EncodeDataByte(static_cast<std::uint8_t>(c == EOF ? 0 : c));
        ++sentCount_;
        ++sentDisplayCount_;
    }
    if (sentCount_ >= transferSize_) {
        std::fclose(in_);
        in_ = nullptr;
        RemoveOwnTemporary();
        out += static_cast<char>(kSoh);
        out += static_cast<char>(kXferEnd);
        endQueued_ = true;
    }
    return out;
}

void BinaryTransfer::EndHere() {
    // Receiving stays set while a tail is dropped, so the dispatch thread keeps routing those
    // bytes to WriteReceivedByte.
    flags_.receiving = droppingTail_;
    flags_.sendingData = false;
    flags_.awaitingReply = false;
    flags_.sending = false;
    reportDue_ = false;
    filesRemaining_ = 0;
    panel_.visible = false;
    Changed();
    CloseFiles();
    // Only ever the compressed copy this station made; a receiver's partial file stays for a
    // later transfer to resume.
    RemoveOwnTemporary();
}

// The receiver refused because the file or an unresumable partial file exists there; nothing is
// sent back.
void BinaryTransfer::OnRefuse() {
    station_.SetDispatchPaused(false);
    EndHere();
    op_.Message("File already exists at receiving station", "Transfer Failure", false);
}

void BinaryTransfer::OnReport(bool complete) {
    // The display shows the whole file before it says how it ended.
    Refresh();
    panel_.button = "O&K";
    panel_.completeFail = complete ? "Complete!" : "Failed!";
    flags_.sendingData = false;
    flags_.awaitingReply = false;
    reportDue_ = false;
    flags_.sending = false;
    if (in_ != nullptr) {
        std::fclose(in_);
        in_ = nullptr;
    }
    RemoveOwnTemporary();
    Changed();
    AppendLog(complete);
    station_.SetDispatchPaused(false);
    if (!complete) {
        filesRemaining_ = 0;
        return;
    }
    // On success the next files are tried in turn. One that fails to prepare has already shown its
    // message and is skipped; when none remain, the batch ends without a further message.
    --filesRemaining_;
    while (filesRemaining_ > 0) {
        if (PrepareNext()) {
            Announce(false);
            return;
        }
        --filesRemaining_;
    }
}

void BinaryTransfer::AppendLog(bool complete) {
    // Appends one CRLF-ended line per file to binxfer.log in the home folder; if it cannot be
    // opened, nothing is logged.
    std::FILE* log = std::fopen((home_ + "binxfer.log").c_str(), "ab");
    if (log == nullptr) {
        return;
    }
    std::fprintf(log, "%s  %s\t%s\t%s\t%ld\t%s\r\n", station_.LogDate().c_str(),
                 station_.LogTime().c_str(), fileName_.c_str(), method_.c_str(),
                 static_cast<long>(fileSize_), complete ? "Complete" : "Failed");
    std::fclose(log);
}

void BinaryTransfer::RemoveOwnTemporary() {
    // Cleared after unlinking, so later calls do nothing; sendPath_ may still name the removed
    // file.
    if (!ownTemporary_.empty()) {
        ::unlink(ownTemporary_.c_str());
        ownTemporary_.clear();
    }
}

// ---------------------------------------------------------------- receiver

void BinaryTransfer::OnHeader() {
    // Reads the four header fields in full before judging any of them, so a rejected header leaves
    // the stream aligned.
    station_.SetDispatchPaused(true);
    std::string fields[4];
    bool tooLong = false;
    if (!ReadFields({{kFieldEnd, kNameField},
                     {kFieldEnd, kNumberField},
                     {kFieldEnd, kNumberField},
                     {kSequenceEnd, kNumberField}},
                    fields, tooLong)) {
        if (linkGone_) {
            station_.SetDispatchPaused(false);
            return;
        }
        // The peer stopped in the middle of its header.
        ReceiveAnswerFailure({});
        return;
    }
    const std::optional<std::int64_t> fileSize = ParseDecimalField(fields[1]);
    const std::optional<std::int64_t> transferSize = ParseDecimalField(fields[2]);
    const std::string name = SafeReceivedName(fields[0]);
    // Rejected with a failure answer: a field too long, a size not decimal, no usable name, or a
    // transfer already running.
    if (tooLong || !fileSize || !transferSize || name.empty() || Active()) {
        ReceiveAnswerFailure({});
        return;
    }
    // Refuse, unlike failure, tells the sender the file exists, which OnRefuse reports to its
    // operator.
    auto refuse = [&] {
        SendSequence(kXferRefuse);
        flags_.receiving = false;
        station_.SetDispatchPaused(false);
        station_.SendCommand(kCmdSetup59);
    };
    // Anything already at the target name is refused; a path that cannot be examined fails with a
    // message.
    const PathKind existing = KindAt(download_ + name);
    if (existing == PathKind::Unreachable) {
        ReceiveAnswerFailure("Cannot write " + download_ + name + ": " + ErrorText(errno));
        return;
    }
    if (existing != PathKind::Missing) {
        refuse();
        return;
    }
    // A partial file gives the resume point. A non-regular entry, or one already at least
    // transferSize_ long, is refused. With 400 bytes held of 1000, it is opened with fresh false
    // and the answer carries "400".
    const std::string partial = download_ + NameStem(name) + kTemporaryExtension;
    long long held = 0;
    const PathKind partialKind = KindAt(partial, &held);
    if (partialKind == PathKind::Other || (partialKind == PathKind::RegularFile &&
                                           held >= *transferSize)) {
        refuse();
        return;
    }
    const bool fresh = partialKind == PathKind::Missing;
    std::FILE* file = OpenReceivedFile(partial, fresh);
    if (file == nullptr) {
        ReceiveAnswerFailure("Cannot write " + partial + ": " + ErrorText(errno));
        return;
    }
    {
        // WriteReceivedByte reads out_ under the same lock from the dispatch thread.
        std::lock_guard lock(outMutex_);
        out_ = file;
    }
    SendSequence(kXferAccept, (fresh ? std::string(1, '\0') : std::to_string(held)) +
                                  static_cast<char>(kSequenceEnd));
    receivedName_ = name;
    partialPath_ = partial;
    fileName_ = name;
    fileSize_ = *fileSize;
    transferSize_ = *transferSize;
    method_ = fields[3];
    receivedCount_ = fresh ? 0 : held;
    writeFailed_ = false;
    overrun_ = false;
    flags_.receiving = true;
    station_.SetDispatchPaused(false);

    panel_ = TransferPanel{};
    panel_.visible = true;
    panel_.label = "Receiving Binary File";
    panel_.button = "&Abort Transfer";
    // The panel shows the fields as received, not the name made from them.
    panel_.fileName = fields[0];
    panel_.fileSize = fields[1];
    panel_.compSize = fields[2];
    panel_.method = fields[3];
    panel_.gaugeMax = transferSize_;
    StartClock();
    // A resumed file starts its display at the bytes already held.
    ShowCounts(receivedCount_);
    Changed();
}

// Answers a header with failure without starting a receive; the operator sees a message only when
// why is not empty.
void BinaryTransfer::ReceiveAnswerFailure(const std::string& why) {
    SendSequence(kXferFailed);
    flags_.receiving = false;
    station_.SetDispatchPaused(false);
    station_.SendCommand(kCmdSetup59);
    if (!why.empty()) {
        op_.Message(why, "Transfer Failure", true);
    }
}

// Runs under outMutex_. With no file, the byte belongs to a dropped tail and is only counted.
// After a write failure everything is dropped. Beyond transferSize_, overrun is set: with
// transferSize_ 10 and 10 bytes written, the 11th makes OnEnd fail the file.
void BinaryTransfer::WriteReceivedByte(std::uint8_t b) {
    std::lock_guard lock(outMutex_);
    if (out_ == nullptr) {
        // The tail of a file this station broke off.
        ++tailBytes_;
        return;
    }
    if (writeFailed_) {
        return;
    }
    if (receivedCount_ >= transferSize_) {
        // More than was announced: none of it reaches the disk.
        overrun_ = true;
        return;
    }
    if (std::fputc(b, out_) == EOF) {
        writeErrno_ = errno;
        writeFailed_ = true;
        return;
    }
    ++receivedCount_;
}

// For 0x00 and 0x01, which arrive as SOH codes. A flush error counts as a write failure, and any
// failure ends the receive at once.
void BinaryTransfer::OnDataControl(std::uint8_t b) {
    WriteReceivedByte(b);
    {
        std::lock_guard lock(outMutex_);
        if (out_ != nullptr && std::fflush(out_) != 0 && !writeFailed_) {
            writeErrno_ = errno;
            writeFailed_ = true;
        }
    }
    if (writeFailed_) {
        FailReceiveNow("Cannot write " + partialPath_ + ": " + ErrorText(writeErrno_));
        return;
    }
    ShowCounts(receivedCount_);
    Changed();
}

void BinaryTransfer::FailReceiveNow(const std::string& why) {
    flags_.receiving = false;
    {
        std::lock_guard lock(outMutex_);
        if (out_ != nullptr) {
            std::fclose(out_);
            out_ = nullptr;
        }
    }
    // A partial file that could not be written whole would be taken for a start to resume.
    ::unlink(partialPath_.c_str());
    SendSequence(kXferFailed);
    FinishReceive(false, {}, why);
}

void BinaryTransfer::OnEnd() {
    // The display shows the whole file size before the outcome is known.
    ShowCounts(fileSize_);
    panel_.bytes = std::to_string(fileSize_);
    panel_.gaugePos = fileSize_;
    flags_.receiving = false;
    flags_.sendingData = false;
    flags_.sending = false;
    {
        std::lock_guard lock(outMutex_);
        if (out_ != nullptr) {
            // A failing close counts as a write failure too, since buffered bytes may not have
            // reached the disk.
            if (std::fclose(out_) != 0 && !writeFailed_) {
                writeErrno_ = errno;
                writeFailed_ = true;
            }
            out_ = nullptr;
        }
    }
    std::string why;
    if (writeFailed_) {
        why = "Cannot write " + partialPath_ + ": " + ErrorText(writeErrno_);
    } else if (overrun_) {
        why = "The file " + receivedName_ + " arrived longer than announced.";
    }
    if (!why.empty()) {
        ::unlink(partialPath_.c_str());
        SendSequence(kXferFailed);
        FinishReceive(false, {}, why);
        return;
    }
    // A packed file is unpacked into the download folder and its partial file removed either way;
    // any other method is moved unchanged into the home folder.
    if (EqualsIgnoringCase(method_, kPklib)) {
        const std::string target = download_ + receivedName_;
        const bool ok = Unpack(partialPath_, target, why);
        ::unlink(partialPath_.c_str());
        SendSequence(ok ? kXferComplete : kXferFailed);
        FinishReceive(ok, ok ? target : std::string(), why);
        return;
    }
    const std::string target = home_ + receivedName_;
    // If the move fails, the partial file is kept and the message names it.
    if (!MoveWithoutReplacing(partialPath_, target)) {
        why = "The received file could not be stored as " + target + ": " + ErrorText(errno) +
              ". It is kept as " + partialPath_ + ".";
        SendSequence(kXferFailed);
        FinishReceive(false, {}, why);
        return;
    }
    SendSequence(kXferComplete);
    FinishReceive(true, target, {});
}

// Unpacks to at most fileSize_ bytes: an announced 5000 that unpacks to 5200 keeps 5000, sets
// overrun, fails and removes the target. A failed work-buffer allocation counts as bad data. When
// only decompress reports an error, why stays empty.
bool BinaryTransfer::Unpack(const std::string& from, const std::string& to, std::string& why) {
    CappedOutput c;
    c.limit = fileSize_;
    c.in = std::fopen(from.c_str(), "rb");
    if (c.in == nullptr) {
        why = "Cannot read " + from + ": " + ErrorText(errno);
        return false;
    }
    c.out = OpenReceivedFile(to, true);
    if (c.out == nullptr) {
        why = "Cannot write " + to + ": " + ErrorText(errno);
        std::fclose(c.in);
        return false;
    }
    auto work = std::unique_ptr<char[]>(new (std::nothrow) char[kPklibDecompressWorkSize]);
    unsigned code = kPklibOk;
    if (!work) {
        op_.Message("Unable to allocate PKLIB work buffer!", "ERROR", true);
        code = kPklibBadData;
    } else {
        code = decompress(CappedRead, CappedWrite, work.get(), &c);
    }
    std::fclose(c.in);
    if (std::fclose(c.out) != 0 && !c.writeFailed) {
        c.writeFailed = true;
        c.error = errno;
    }
    const bool ok = code == kPklibOk && !c.overrun && !c.writeFailed;
    if (!ok) {
        // Half a file is never left to be taken for the file, and the name stays free for the
        // next attempt.
        ::unlink(to.c_str());
        if (c.writeFailed) {
            why = "Cannot write " + to + ": " + ErrorText(c.error);
        } else if (c.overrun) {
            why = "The file " + receivedName_ + " unpacked longer than announced.";
        }
    }
    return ok;
}

// After success the operator may choose another path. An empty answer leaves the file in place,
// and a path to the same file (same device and inode) needs no rename.
void BinaryTransfer::FinishReceive(bool ok, const std::string& savedAt, const std::string& why) {
    panel_.completeFail = ok ? "Complete!" : "Failed!";
    panel_.buttonDefault = true;
    panel_.button = "O&K";
    station_.SetDispatchPaused(false);
    Changed();
    if (!why.empty()) {
        op_.Message(why, "Transfer Failure", true);
    }
    if (!ok) {
        return;
    }
    const std::string chosen = op_.AskSavePath(download_, receivedName_);
    if (chosen.empty()) {
        return;
    }
    struct stat a {};
    struct stat b {};
    if (::stat(chosen.c_str(), &b) == 0 && ::stat(savedAt.c_str(), &a) == 0 &&
        a.st_dev == b.st_dev && a.st_ino == b.st_ino) {
        // The file is already where the operator wants it.
        return;
    }
    if (std::rename(savedAt.c_str(), chosen.c_str()) != 0) {
        op_.Message("Cannot move " + savedAt + " to " + chosen + ": " + ErrorText(errno) +
                        ". The file stays where it is.",
                    "ERROR", true);
    }
}

void BinaryTransfer::OnPeerAbort() {
    // Only when data was being sent does a tail of echoes follow, to be marked and held.
    const bool dataInModem = flags_.sendingData;
    EndHere();
    station_.SetDispatchPaused(false);
    if (dataInModem) {
        // Behind the last of the file's bytes: where the aborting receiver may show text again.
        SendSequence(kXferTailEnd);
        HoldTail();
    }
}

void BinaryTransfer::AbortClick() {
    // Cancels whichever side is running; with nothing running, it only hides the panel.
    if (flags_.receiving || flags_.sendingData || flags_.awaitingReply) {
        const bool dataInModem = flags_.sendingData;
        // Set before the file closes, so that the dispatch thread goes on handing the file's
        // bytes to WriteReceivedByte, which drops them, and never to the display.
        droppingTail_ = flags_.receiving;
        flags_.sendingData = false;
        SendSequence(kXferAbort);
        EndHere();
        // Called after EndHere so that the quiet clock starts with the file already closed.
        if (droppingTail_) {
            DropTail();
        }
        if (dataInModem) {
            HoldTail();
        }
    } else {
        panel_.visible = false;
        Changed();
    }
    station_.SetDispatchPaused(false);
    op_.FocusTransmitPane();
    station_.SendCommand(kCmdSetup59);
}

void BinaryTransfer::CloseFiles() {
    // in_ is only used on this thread, so only out_ needs the lock.
    if (in_ != nullptr) {
        std::fclose(in_);
        in_ = nullptr;
    }
    flags_.receiving = droppingTail_;
    flags_.sendingData = false;
    std::lock_guard lock(outMutex_);
    if (out_ != nullptr) {
        std::fclose(out_);
        out_ = nullptr;
    }
}

void BinaryTransfer::LinkGone(LinkEnd how) {
    // The modem drops what it held for a link that has gone: no more echoes come.
    ownEchoes_ = 0;
    // ReadText returns nullopt once linkGone_ is set, and Control then ends the transfer.
    if (inControl_) {
        linkGone_ = how;
        return;
    }
    EndForLink(how);
}

void BinaryTransfer::EndForLink(LinkEnd how) {
    // The modem drops what it held for a link that has gone.
    EndTails();
    if (!Active()) {
        return;
    }
    const bool shown = panel_.visible;
    EndHere();
    station_.SetDispatchPaused(false);
    if (shown) {
        // The operator sees how it ended until the panel is closed.
        panel_.visible = true;
        panel_.completeFail =
            how == LinkEnd::Ended ? "Failed! The link ended." : "Failed! The link failed.";
        panel_.button = "O&K";
        Changed();
    }
}

// ---------------------------------------------------------------- tails

void BinaryTransfer::HoldTail() {
    // Ends in FollowTails once nothing is in flight or kTailLimitSeconds have passed.
    holdingTail_ = true;
    // The display keeps counting the echoes without showing them.
    flags_.sending = true;
    holdSince_ = station_.NowSeconds();
}

void BinaryTransfer::DropTail() {
    droppingTail_ = true;
    flags_.receiving = true;
    quietSince_ = station_.NowSeconds();
    // The snapshot lets FollowTails tell new tail bytes from silence.
    tailBytesSeen_ = tailBytes_;
}

void BinaryTransfer::EndTails() {
    if (holdingTail_) {
        holdingTail_ = false;
        flags_.sending = false;
    }
    if (droppingTail_) {
        droppingTail_ = false;
        flags_.receiving = false;
    }
}

void BinaryTransfer::FollowTails() {
    const std::int64_t now = station_.NowSeconds();
    if (holdingTail_ &&
        (station_.BytesInFlight() <= 0 || now - holdSince_ >= kTailLimitSeconds)) {
        holdingTail_ = false;
        flags_.sending = false;
    }
    if (droppingTail_) {
        // A peer that marks no end of them: once nothing has come for a while.
        const std::int64_t seen = tailBytes_;
        // If tailBytes_ stays at 37 from quietSince_ for kTailQuietSeconds, the drop ends.
        if (seen != tailBytesSeen_) {
            tailBytesSeen_ = seen;
            quietSince_ = now;
        } else if (now - quietSince_ >= kTailQuietSeconds) {
            EndTails();
        }
    }
}

// ---------------------------------------------------------------- panel

void BinaryTransfer::StartClock() {
    // Throughput restarts from zero for each file.
    startSeconds_ = station_.NowSeconds();
    lastTputSeconds_ = startSeconds_;
    lastTputCount_ = 0;
    throughput_ = 0;
    panel_.time = ElapsedText(0);
    panel_.tput = "0";
}

void BinaryTransfer::ShowCounts(std::int64_t count) {
    // Scales the transfer count to file bytes: 250 of a transferSize_ of 500 for a 2000-byte file
    // shows 1000.
    const std::int64_t shown =
        transferSize_ <= 0
            ? count
            : static_cast<std::int64_t>(std::floor(static_cast<float>(count) /
                                                   static_cast<float>(transferSize_) *
                                                   static_cast<float>(fileSize_)));
    panel_.bytes = std::to_string(shown);
    const std::int64_t now = station_.NowSeconds();
    panel_.time = ElapsedText(now - startSeconds_);
    const std::int64_t dt = now - lastTputSeconds_;
    // When no whole second has passed, the update is skipped, which also avoids dividing by zero.
    if (dt != 0) {
        const float rate = (static_cast<float>(count) - lastTputCount_) / static_cast<float>(dt);
        // Throughput smooths rate times the integer size ratio, weighting the old value 7 to 1.
        // With factor 2000/500 = 4 and 100 bytes/s, it goes 0, then 50, then 93.
        const std::int64_t factor = transferSize_ >= 1 ? fileSize_ / transferSize_ : fileSize_;
        throughput_ = static_cast<std::int64_t>(std::fabs(
            std::trunc((7.0f * static_cast<float>(throughput_) + static_cast<float>(factor) * rate) /
                       8.0f)));
        lastTputCount_ = static_cast<float>(count);
        lastTputSeconds_ = now;
        panel_.tput = std::to_string(throughput_);
    }
    panel_.gaugePos = count;
}

void BinaryTransfer::Refresh() {
    FollowTails();
    // Nothing is shown while a tail runs.
    if (holdingTail_ || droppingTail_) {
        return;
    }
    // A write failure recorded by the dispatch thread ends the receive here.
    if (writeFailed_ && flags_.receiving) {
        FailReceiveNow("Cannot write " + partialPath_ + ": " + ErrorText(writeErrno_));
        return;
    }
    if (flags_.receiving) {
        ShowCounts(receivedCount_);
        Changed();
        return;
    }
    if (flags_.sending && sentDisplayCount_ > 0) {
        ShowCounts(sentDisplayCount_);
        // At the last byte the display shows the full file and resets its count to 0, so later
        // refreshes stop updating it.
        if (sentDisplayCount_ >= transferSize_) {
            panel_.bytes = std::to_string(fileSize_);
            panel_.gaugePos = transferSize_;
            sentDisplayCount_ = 0;
        }
        Changed();
    }
}

} // namespace tarvis
