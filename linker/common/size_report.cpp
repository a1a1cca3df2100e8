// The size report's writer: the record (size_report.h) as JSON, and as one HTML page that
// carries that JSON and the script drawing it, so the page needs nothing but itself.
#include "linker/common/size_report.h"

#include <algorithm>
#include <cstdio>
#include <string_view>

#include "linker/common/diagnostics.h"

// Maps an address of the linked flash to its place after compression. Below the code nothing
// moves; inside it the table gives the new place; from code_end on, everything slides down by what
// the code lost. With code_end 0x200 and new_end 0x1C0, old 0x240 becomes 0x200.
uint32_t CompressionFacts::newAddress(uint32_t old) const {
    if (!compressed || old < code_start) return old;
    // The table has one entry per two-byte word, counted from code_start: with code_start 0x100,
    // old 0x106 reads entry 3.
    if (old < code_end) return new_address[(old - code_start) / 2];
    return old - (code_end - new_end);
}

// Maps an exclusive end. An end at code_end must not go through newAddress, which would give
// new_end and so count the mini procedures behind the code as part of the last piece. An end at
// code_start closes what lies before the code, so it takes the plain mapping.
uint32_t CompressionFacts::newEndAddress(uint32_t old) const {
    if (compressed && old > code_start && old <= code_end) return extentAddress(old);
    return newAddress(old);
}

// Where the share of the code that begins at old starts now, as opposed to where old is entered.
// Unlike newAddress it accepts code_end itself, so the table in use needs one entry more than the
// code has words.
uint32_t CompressionFacts::extentAddress(uint32_t old) const {
    if (!compressed || old < code_start || old > code_end) return newAddress(old);
    // Without a separate extent table the plain address table serves for both questions.
    return (extent_address.empty() ? new_address : extent_address)[(old - code_start) / 2];
}

// Counts the words of the old range start..end (end excluded) that are marked as moved. The range
// is cut to the code, so a piece that lies outside it or only overlaps it is fine: with code_start
// 0x100, the range 0xF0..0x104 looks at words 0 and 1 only.
uint32_t CompressionFacts::movedWords(uint32_t start, uint32_t end) const {
    if (!compressed) return 0;
    uint32_t count = 0;
    for (uint32_t a = std::max(start, code_start); a < end && a < code_end; a += 2) count += moved[(a - code_start) / 2];
    return count;
}

// Fills in each flash piece's new address, compressed size and moved words, and rebuilds the list,
// since one named piece may become two entries. It reads old_address and size, which must describe
// the flash as linked. Without compression the mappings return their argument, so each piece keeps
// its address and gets its own size as compressed size. Run it once, before the JSON is written,
// as the writer prints these fields as they stand.
void applyCompression(SizeReport& report) {
    const CompressionFacts& facts = report.compression;
    std::vector<ReportPiece> flash;
    flash.reserve(report.flash.size() + 8);
    size_t last_code = report.flash.size();
    for (ReportPiece& piece : report.flash) {
        // Taken as copies, because the piece itself is moved into the new list further down.
        const uint32_t old = piece.old_address, end = old + piece.size;
        piece.moved_words = facts.movedWords(old, end);
        // Notes the piece whose end is the end of the code, so that the mini procedures can be
        // listed right behind it.
        const bool ends_code = old < facts.code_end && end == facts.code_end;
        // Pieces that start outside the code are never split: they only slide, and their size is
        // the distance between the two mapped ends.
        if (!facts.compressed || old < facts.code_start || old >= facts.code_end) {
            piece.address = facts.newAddress(old);
            piece.compressed_size = facts.newEndAddress(end) - piece.address;
            // The index is taken before the push, so it is the position the piece is about to get
            // in the new list.
            if (ends_code) last_code = flash.size();
            flash.push_back(std::move(piece));
            continue;
        }
        // A piece of the code takes its share of the new code; a named one (a symbol) begins
        // where the symbol is entered, which a later pass may have sent into a mini procedure
        // or another copy's tail: it has no extent then, and its share stays the section's.
        const uint32_t first = facts.extentAddress(old), last = facts.newEndAddress(end);
        // An unnamed piece has no entry of its own and begins where its share begins; so does a
        // named one when there is no entry table.
        const uint32_t entry = piece.name.empty() || facts.entry_address.empty()
                                   ? first : facts.entry_address[(old - facts.code_start) / 2];
        // The symbol owns code only if its entry lies inside the share first..last. An entry equal
        // to last is already outside.
        const bool own = entry >= first && entry < last;
        // With no code of its own the symbol leaves the whole share, up to last, to the unnamed
        // entry made below.
        const uint32_t own_start = own ? entry : last;
        // Code in front of the symbol's entry goes to an extra entry without a name. With first
        // 0x200, last 0x240 and entry 0x208, that entry gets 8 bytes at 0x200 and the symbol 0x38
        // bytes at 0x208. With entry 0x500 it gets all 0x40 and the symbol none. Both sizes always
        // add up to last - first, so no byte of the code is lost or counted twice.
        if (own_start > first) {
            ReportPiece share;
            // The strings are copied here while the piece still holds them; it is moved away only
            // after this. The linked size and the moved words stay with the named piece.
            share.object = piece.object;
            share.section = piece.section;
            share.output = piece.output;
            share.address = first;
            share.old_address = old;
            share.compressed_size = own_start - first;
            flash.push_back(std::move(share));
        }
        // For a symbol whose code went elsewhere this is still the address where it is entered,
        // although its size here is 0.
        piece.address = entry;
        piece.compressed_size = own ? last - entry : 0;
        // Set after the extra entry has been pushed, so it points at the named piece and not at
        // its share.
        if (ends_code) last_code = flash.size();
        flash.push_back(std::move(piece));
    }
    // The old list holds only moved-from pieces by now, so from here on last_code is an index into
    // the new one.
    report.flash = std::move(flash);
    // The end of the rewritten code itself; the mini procedures fill the space from here to
    // new_end. If code_end maps to 0x1A0 and new_end is 0x1C0, they take 0x20 bytes.
    const uint32_t main_end = facts.compressed ? facts.extentAddress(facts.code_end) : 0;
    // Nothing was appended behind the code, so there is no entry to add for it.
    if (!facts.compressed || facts.new_end <= main_end) return;
    // The appended procedures belong to no input object, so they get an entry of their own under a
    // made-up object name. With it the compressed sizes also cover the bytes the compressor added.
    ReportPiece mini;
    mini.object = "(compressor)";
    mini.section = "mini procedures";
    // The output name is borrowed from the piece that ended the code, and must be read before the
    // insertion below.
    mini.output = last_code < report.flash.size() ? report.flash[last_code].output : "";
    // This code did not exist before compression, so old_address just repeats the new address and
    // must not be read as a place in the linked flash.
    mini.address = mini.old_address = main_end;
    mini.compressed_size = facts.new_end - main_end;
    mini.moved_words = facts.mini_moved_words;
    // Right behind the last piece of the code, or at the end of the list if last_code names no
    // entry.
    const size_t at = last_code < report.flash.size() ? last_code + 1 : report.flash.size();
    report.flash.insert(report.flash.begin() + ptrdiff_t(at), std::move(mini));
}

namespace {

// ---- JSON ----

struct JsonOut {
    // The whole document grows in this one string. The callers write the braces and commas
    // themselves through raw, so the nesting is theirs to keep right.
    std::string text;
    // Appends without quotes or escapes: for punctuation and the words true, false and null. Text
    // taken from the inputs must go through string instead.
    void raw(std::string_view s) { text += s; }
    void number(uint64_t n) { text += std::to_string(n); }
    // '<' escaped too, so the JSON may sit inside the page's script element.
    void string(std::string_view s) {
        text += '"';
        size_t run = 0;  // the start of the characters that need no escape
        for (size_t k = 0; k < s.size(); ++k) {
            // Unsigned, so that bytes from 0x80 up are not taken for control characters; they pass
            // through unchanged, and UTF-8 text stays as it is.
            const unsigned char u = static_cast<unsigned char>(s[k]);
            if (u >= 0x20 && u != '"' && u != '\\' && u != '<') continue;
            text.append(s.data() + run, k - run);
            run = k + 1;
            if (u == '"' || u == '\\') {
                text += '\\';
                text += char(u);
            } else {
                // Room for the backslash, the u, four hex digits and the terminating NUL, 7 bytes
                // in all; u is a single byte, so four digits are enough.
                char buffer[8];
                std::snprintf(buffer, sizeof buffer, "\\u%04x", u);
                text += buffer;
            }
        }
        // The rest after the last escape, or the whole text if nothing needed one; empty when the
        // last character was escaped.
        text.append(s.data() + run, s.size() - run);
        text += '"';
    }
    // Writes the name and the colon but no comma: the caller puts one between members.
    void key(std::string_view k) {
        string(k);
        text += ':';
    }
};

// The piece an old flash address lies in, for naming the places of the mini procedures and the
// code kept whole by the piece and the offset in it after compression.
class PlaceNames {
public:
    // Keeps references to both arguments, so they must outlive this object, and the list must not
    // change meanwhile, since order_ holds indices into it. The pieces should already carry their
    // new addresses, because name measures its offsets from them.
    PlaceNames(const std::vector<ReportPiece>& flash, const CompressionFacts& facts) : flash_(flash), facts_(facts) {
        // Pieces without a linked size cover no old address. One that starts where a real piece
        // starts, as the extra entries of applyCompression do, could otherwise be found in its
        // place and hide it.
        for (size_t k = 0; k < flash.size(); ++k)
            if (flash[k].size) order_.push_back(k);
        std::sort(order_.begin(), order_.end(),
                  [&](size_t a, size_t b) { return flash[a].old_address < flash[b].old_address; });
    }
    // Names an old address as piece or piece+0xoffset. The piece is looked up by its linked place,
    // but the offset is counted in the code as it lies now. Gives an empty string if no piece
    // covers the address.
    std::string name(uint32_t old) const {
        // Finds the first piece that starts after old; the one before it is then the only
        // candidate, provided the pieces do not overlap.
        auto it = std::upper_bound(order_.begin(), order_.end(), old,
                                   [&](uint32_t a, size_t k) { return a < flash_[k].old_address; });
        if (it == order_.begin()) return "";
        const ReportPiece& p = flash_[*--it];
        // The address lies in a gap behind the candidate, or past the last piece.
        if (old >= p.old_address + p.size) return "";
        // A piece without a name is shown by its object and section.
        std::string text = p.name.empty() ? p.object + ":" + p.section : p.name;
        // The offset where the place lies now.
        const uint32_t now = facts_.newAddress(old);
        // From the piece's entry, or from its share of the code where that lies elsewhere.
        const uint32_t from = now >= p.address && now < p.address + p.compressed_size
                                  ? p.address : facts_.extentAddress(p.old_address);
        // No offset is shown at the very start, nor where the place now lies below that start, as
        // the unsigned difference would wrap. With the entry at 0x208 a place now at 0x210 gives
        // +0x8; one at 0x204 lies before the entry and is measured from the share's start, 0x200,
        // which gives +0x4.
        if (now > from) {
            char offset[16];
            std::snprintf(offset, sizeof offset, "+0x%x", now - from);
            text += offset;
        }
        return text;
    }

private:
    const std::vector<ReportPiece>& flash_;
    const CompressionFacts& facts_;
    // Indices into flash_ in order of old address, as the binary search needs; flash_ itself keeps
    // the report's order.
    std::vector<size_t> order_;
};

void writeTotal(JsonOut& out, const char* name, const ReportMemory& m) {
    out.key(name);
    out.raw("{");
    out.key("used");
    out.number(m.used);
    out.raw(",");
    out.key("capacity");
    out.number(m.capacity);
    out.raw(",");
    out.key("free");
    // Kept at 0 when the memory is overfull or its capacity is given as 0, since the unsigned
    // difference would wrap to a huge number. The page shows a question mark for a capacity of 0.
    out.number(m.capacity > m.used ? m.capacity - m.used : 0);
    out.raw("}");
}

// Writes one list of pieces as a JSON array. The flash flag adds the compression columns, which
// the page's script reads for the flash list only.
void writePieces(JsonOut& out, const char* name, const std::vector<ReportPiece>& pieces, bool flash) {
    out.key(name);
    out.raw("[");
    for (size_t k = 0; k < pieces.size(); ++k) {
        const ReportPiece& p = pieces[k];
        // The separator goes in front of every entry but the first, so no trailing comma is left,
        // which JSON would reject. The line break puts each piece on a line of its own.
        out.raw(k ? ",\n{" : "\n{");
        out.key("object");
        out.string(p.object);
        out.raw(",");
        out.key("section");
        out.string(p.section);
        out.raw(",");
        out.key("name");
        out.string(p.name);
        out.raw(",");
        out.key("output");
        out.string(p.output);
        out.raw(",");
        out.key("address");
        out.number(p.address);
        out.raw(",");
        out.key("size");
        out.number(p.size);
        if (flash) {
            out.raw(",");
            out.key("compressed_size");
            out.number(p.compressed_size);
            out.raw(",");
            out.key("saving");
            // Never below 0: 100 bytes that became 80 save 20, while a piece that grew, or one
            // that was not in the linked code and has size 0, saves 0.
            out.number(p.size - std::min(p.size, p.compressed_size));
            out.raw(",");
            out.key("moved_words");
            out.number(p.moved_words);
        }
        out.raw("}");
    }
    out.raw("]");
}

}  // namespace

// Writes the whole report as one JSON object, in the order of the page: compressor, totals, the
// three memories, the mini procedures and the code kept whole. The page's script reads these keys
// by name, so a renamed key has to be changed there too. The flash list must already have been
// through applyCompression.
std::string sizeReportJson(const SizeReport& report) {
    const CompressionFacts& facts = report.compression;
    // Built once for the whole document, because it sorts the pieces; each place after that costs
    // one binary search.
    const PlaceNames places(report.flash, facts);
    JsonOut out;
    size_t sites = 0;
    for (const ReportProcedure& p : facts.procedures) sites += p.sites.size();
    // A rough guess that saves regrowing the string; a longer document still fits. For 10 pieces
    // and 5 sites it reserves 4096 + 2000 + 400 = 6496 bytes.
    out.text.reserve(4096 + 200 * (report.flash.size() + report.ram.size() + report.eeprom.size()) + 80 * sites);
    out.raw("{");
    out.key("format");
    out.string("bkwlink-size-report");
    out.raw(",");
    out.key("version");
    out.number(1);
    out.raw(",");
    out.key("program");
    out.string(report.program);
    out.raw(",");
    out.key("device");
    out.string(report.device);
    out.raw(",");
    out.key("inputs");
    // The script compares this with the exact text elf to choose its column titles, Object and
    // Section or Module and Area.
    out.string(report.text_modules ? "text modules" : "elf");
    out.raw(",\n");
    out.key("compressor");
    out.raw("{");
    out.key("ran");
    out.raw(facts.ran ? "true" : "false");
    out.raw(",");
    out.key("compressed");
    out.raw(facts.compressed ? "true" : "false");
    out.raw(",");
    out.key("mode");
    out.string(facts.mode);
    out.raw(",");
    out.key("code_start");
    out.number(facts.code_start);
    out.raw(",");
    out.key("code_bytes_before");
    out.number(facts.code_end - facts.code_start);
    out.raw(",");
    out.key("code_bytes_after");
    // new_end lies behind the mini procedures, so the size after compression includes them and the
    // saving shown on the page is the net one. Without compression new_end is not used and both
    // sizes are equal.
    out.number(facts.compressed ? facts.new_end - facts.code_start : facts.code_end - facts.code_start);
    out.raw("},\n");
    out.key("totals");
    out.raw("{");
    writeTotal(out, "flash", report.flash_total);
    out.raw(",");
    writeTotal(out, "ram", report.ram_total);
    out.raw(",");
    writeTotal(out, "eeprom", report.eeprom_total);
    out.raw("},\n");
    writePieces(out, "flash", report.flash, true);
    out.raw(",\n");
    writePieces(out, "ram", report.ram, false);
    out.raw(",\n");
    writePieces(out, "eeprom", report.eeprom, false);
    out.raw(",\n");
    out.key("mini_procedures");
    out.raw("[");
    for (size_t k = 0; k < facts.procedures.size(); ++k) {
        const ReportProcedure& p = facts.procedures[k];
        out.raw(k ? ",\n{" : "\n{");
        out.key("address");
        out.number(p.address);
        out.raw(",");
        out.key("size");
        out.number(p.size);
        out.raw(",");
        out.key("in_code");
        // The page shows true as a copy in the code and false as a mini procedure.
        out.raw(p.in_code ? "true" : "false");
        out.raw(",");
        out.key("sites");
        out.raw("[");
        for (size_t s = 0; s < p.sites.size(); ++s) {
            out.raw(s ? ",{" : "{");
            out.key("address");
            // The list of new addresses may be shorter than the list of sites; a site beyond its
            // end gets its address mapped from the old one.
            out.number(s < p.site_addresses.size() ? p.site_addresses[s] : facts.newAddress(p.sites[s]));
            out.raw(",");
            out.key("old_address");
            // UINT32_MAX marks a site that has no address in the linked flash, so it must not be
            // printed as a number.
            if (p.sites[s] == UINT32_MAX) out.raw("null");  // in an earlier pass's mini procedures
            else out.number(p.sites[s]);
            out.raw(",");
            out.key("words");
            // Read without a length check, unlike the addresses above: site_words needs an entry
            // for every site.
            out.number(p.site_words[s]);
            out.raw(",");
            out.key("place");
            // A site without an old address cannot be looked up among the pieces, so it gets a
            // fixed label.
            out.string(p.sites[s] == UINT32_MAX ? "(compressor):mini procedures" : places.name(p.sites[s]));
            out.raw("}");
        }
        out.raw("]}");
    }
    out.raw("],\n");
    out.key("kept_whole");
    out.raw("[");
    for (size_t k = 0; k < facts.kept.size(); ++k) {
        const ReportKept& kept = facts.kept[k];
        out.raw(k ? ",\n{" : "\n{");
        out.key("start");
        out.number(facts.newAddress(kept.start));
        out.raw(",");
        out.key("end");
        // Mapped as an end, so a range that reaches code_end stops before the mini procedures
        // instead of taking them in.
        out.number(facts.newEndAddress(kept.end));
        out.raw(",");
        out.key("old_start");
        out.number(kept.start);
        out.raw(",");
        out.key("place");
        out.string(places.name(kept.start));
        out.raw(",");
        out.key("why");
        out.string(kept.why);
        out.raw("}");
    }
    out.raw("]}\n");
    // A member of a local is not moved on return by itself; without the move the whole text would
    // be copied.
    return std::move(out.text);
}

namespace {

// The page up to and including the opening tag of the script element that holds the data. The JSON
// must follow directly, and page_tail begins with the tag that closes the element. The ids given
// to tables, boxes and filters here are the ones the script in page_tail looks up, so the two
// texts have to change together.
const char* const page_head = R"PAGE(<!DOCTYPE html>
<html lang="en"><head><meta charset="utf-8">
<title>bkwlink size report</title>
<style>
body{font:13px/1.4 system-ui,sans-serif;margin:16px 24px;color:#222;background:#fafafa}
h1{font-size:20px;margin:0 0 4px}h2{font-size:16px;margin:22px 0 6px}
table{border-collapse:collapse;background:#fff}
td,th{padding:2px 8px;border-bottom:1px solid #e4e4e4;text-align:left;white-space:nowrap}
th{background:#eef1f5;position:sticky;top:0}
th.sortable{cursor:pointer;user-select:none}th.sortable:hover{background:#dde3ea}
th[data-dir=asc]::after{content:" \25B2"}th[data-dir=desc]::after{content:" \25BC"}
td.num,th.num{text-align:right;font-variant-numeric:tabular-nums}
.treemap{position:relative;width:100%;height:420px;background:#fff;border:1px solid #ccc;overflow:hidden}
.treemap.small{height:200px}
.group{position:absolute;box-sizing:border-box;border:1px solid #556;z-index:1;pointer-events:none}
.leaf{position:absolute;box-sizing:border-box;border:1px solid #fff;overflow:hidden;font-size:11px;
 padding:1px 3px;color:#102;cursor:default}
.scroll{max-height:480px;overflow:auto;display:inline-block;border:1px solid #ddd}
.filter{margin:4px 0;padding:3px 6px;width:260px}
.legend span{display:inline-block;width:14px;height:10px;margin:0 3px 0 10px;vertical-align:middle}
.bar{display:inline-block;width:160px;height:10px;background:#e4e4e4;vertical-align:middle}
.bar i{display:block;height:100%;background:#4a7fb5}
.muted{color:#777}
#table-procedures td:last-child{white-space:normal;min-width:420px;max-width:760px}
</style></head>
<body>
<h1 id="title">Size report</h1>
<div id="summary" class="muted"></div>
<h2>Totals</h2><table id="totals"></table>
<h2>Flash</h2>
<div class="legend muted">Colour: the compressor's saving
 <span style="background:hsl(210,25%,72%)"></span>none
 <span style="background:hsl(150,45%,62%)"></span>some
 <span style="background:hsl(125,70%,40%)"></span>25% or more
 <span style="background:hsl(35,85%,62%)"></span>mini procedures</div>
<div id="treemap-flash" class="treemap"></div>
<div><input id="filter-flash" class="filter" placeholder="filter by name">
<span id="count-flash" class="muted"></span></div>
<div class="scroll"><table id="table-flash"></table></div>
<h2>Mini procedures</h2><div id="procedures-note" class="muted"></div>
<div class="scroll"><table id="table-procedures"></table></div>
<h2>Kept whole</h2><div id="kept-note" class="muted"></div>
<div class="scroll"><table id="table-kept"></table></div>
<h2>RAM</h2>
<div id="treemap-ram" class="treemap small"></div>
<div><input id="filter-ram" class="filter" placeholder="filter">
<span id="count-ram" class="muted"></span></div>
<div class="scroll"><table id="table-ram"></table></div>
<h2>EEPROM</h2>
<div id="treemap-eeprom" class="treemap small"></div>
<div><input id="filter-eeprom" class="filter" placeholder="filter">
<span id="count-eeprom" class="muted"></span></div>
<div class="scroll"><table id="table-eeprom"></table></div>
<script id="report-data" type="application/json">
)PAGE";

// The page's script: the treemaps (squarified), the sortable, filterable tables, and the
// query string (?sort=<column>&filter=<text>, applied as a click and an input would be).
const char* const page_tail = R"PAGE(</script>
<script>
"use strict";
const R = JSON.parse(document.getElementById("report-data").textContent);
const hex = n => "0x" + n.toString(16).padStart(4, "0");
const esc = s => String(s).replace(/[&<>"]/g, c => ({"&": "&amp;", "<": "&lt;", ">": "&gt;", '"': "&quot;"}[c]));
const label = p => p.name || p.section;
function el(tag, attrs, text) {
  const e = document.createElement(tag);
  for (const k in attrs || {}) e.setAttribute(k, attrs[k]);
  if (text !== undefined) e.textContent = text;
  return e;
}
function saving(p) { return p.size ? (p.size - p.compressed_size) / p.size : 0; }
function colour(s) {
  if (!(s > 0)) return "hsl(210,25%,72%)";
  const t = Math.min(1, s / 0.25);
  return "hsl(" + (150 - 25 * t) + "," + (45 + 25 * t) + "%," + (62 - 22 * t) + "%)";
}

document.getElementById("title").textContent = "Size report: " + R.program;
{
  const c = R.compressor;
  let text = (R.device ? R.device + ", " : "") + (R.inputs === "elf" ? "ELF objects" : "text modules") + ". ";
  if (!c.ran) text += "The Code Compressor did not run.";
  else if (!c.compressed) text += "The Code Compressor found nothing worth compressing.";
  else text += "Code Compressor (" + c.mode + "): code " + c.code_bytes_before + " \u2192 " + c.code_bytes_after +
      " bytes, " + (c.code_bytes_before - c.code_bytes_after) + " saved.";
  document.getElementById("summary").textContent = text;
}
{
  const t = document.getElementById("totals");
  t.innerHTML = "<tr><th>Memory</th><th class=num>Used</th><th class=num>Capacity</th><th class=num>Free</th><th></th></tr>";
  for (const [name, key] of [["Flash", "flash"], ["RAM", "ram"], ["EEPROM", "eeprom"]]) {
    const m = R.totals[key];
    const share = m.capacity ? m.used / m.capacity : 0;
    const row = el("tr", {"data-memory": key, "data-used": m.used, "data-capacity": m.capacity, "data-free": m.free});
    row.innerHTML = "<td>" + name + "</td><td class=num>" + m.used + "</td><td class=num>" +
        (m.capacity || "?") + "</td><td class=num>" + (m.capacity ? m.free : "?") + "</td><td>" +
        (m.capacity ? "<span class=bar><i style='width:" + Math.min(100, 100 * share).toFixed(1) + "%'></i></span> " +
         (100 * share).toFixed(1) + "%" : "") + "</td>";
    t.appendChild(row);
  }
}

// Squarified rectangles for values (largest first) in the box; returns [x, y, w, h] each.
function squarify(values, x, y, w, h) {
  const total = values.reduce((s, v) => s + v, 0);
  const out = [];
  if (!(total > 0) || w <= 0 || h <= 0) return values.map(() => [x, y, 0, 0]);
  const scale = w * h / total;
  let i = 0;
  while (i < values.length) {
    const side = Math.min(w, h);
    let sum = 0, worst = Infinity, n = 0, min = Infinity, max = 0;
    while (i + n < values.length) {
      const a = values[i + n] * scale;
      const s = sum + a, lo = Math.min(min, a), hi = Math.max(max, a);
      const r = Math.max(side * side * hi / (s * s), s * s / (side * side * lo));
      if (n && r > worst) break;
      sum = s; min = lo; max = hi; worst = r; ++n;
    }
    if (i + n === values.length) sum = w * h;  // the last row takes what rounding left
    if (w >= h) {
      const cw = sum / h;
      let cy = y;
      for (let k = 0; k < n; ++k) { const ch = values[i + k] * scale / cw; out.push([x, cy, cw, ch]); cy += ch; }
      x += cw; w -= cw;
    } else {
      const rh = sum / w;
      let cx = x;
      for (let k = 0; k < n; ++k) { const cw = values[i + k] * scale / rh; out.push([cx, y, cw, rh]); cx += cw; }
      y += rh; h -= rh;
    }
    i += n;
  }
  return out;
}

// Objects, then their pieces, in percentages of the box.
function treemap(id, pieces, sizeOf, flash) {
  const box = document.getElementById(id);
  const groups = new Map();
  for (const p of pieces) {
    if (!(sizeOf(p) > 0)) continue;
    if (!groups.has(p.object)) groups.set(p.object, {name: p.object, bytes: 0, pieces: []});
    const g = groups.get(p.object);
    g.bytes += sizeOf(p);
    g.pieces.push(p);
  }
  const list = [...groups.values()].sort((a, b) => b.bytes - a.bytes);
  const W = 1000, H = 1000, pct = v => (v / 10).toFixed(3) + "%";
  const rects = squarify(list.map(g => g.bytes), 0, 0, W, H);
  let total = 0;
  list.forEach((g, k) => {
    const [gx, gy, gw, gh] = rects[k];
    const ge = el("div", {"class": "group", "data-object": g.name, "data-bytes": g.bytes, title: g.name + ": " + g.bytes + " bytes"});
    ge.style.cssText = "left:" + pct(gx) + ";top:" + pct(gy) + ";width:" + pct(gw) + ";height:" + pct(gh);
    box.appendChild(ge);
    g.pieces.sort((a, b) => sizeOf(b) - sizeOf(a));
    const inner = squarify(g.pieces.map(sizeOf), gx, gy, gw, gh);
    g.pieces.forEach((p, j) => {
      const [x, y, w, h] = inner[j];
      const s = flash ? saving(p) : 0;
      const tip = g.name + " \u2192 " + p.section + (p.name ? " \u2192 " + p.name : "") + ": " + sizeOf(p) + " bytes" +
          (flash && p.size !== p.compressed_size ? " (" + p.size + " as linked, " + (100 * s).toFixed(1) + "% saved)" : "");
      const le = el("div", {"class": "leaf", "data-bytes": sizeOf(p), "data-object": p.object, "data-name": label(p), title: tip});
      le.style.cssText = "left:" + pct(x) + ";top:" + pct(y) + ";width:" + pct(w) + ";height:" + pct(h) +
          ";background:" + (flash && !p.size ? "hsl(35,85%,62%)" : colour(s));
      if (w > 40 && h > 25) le.textContent = label(p);
      box.appendChild(le);
      total += sizeOf(p);
    });
  });
  box.setAttribute("data-total", total);
}

// A table over rows: columns [key, title, numeric, format]; a click on a title sorts by it
// (again: the other way), the filter keeps the rows whose text columns hold its text.
function sortableTable(id, rows, columns, countId, filterId) {
  const table = document.getElementById(id);
  const state = {key: null, dir: "desc", filter: ""};
  const head = el("tr");
  for (const [key, title, numeric] of columns) {
    const th = el("th", {"class": "sortable" + (numeric ? " num" : ""), "data-key": key, id: id + "-" + key}, title);
    th.addEventListener("click", () => {
      state.dir = state.key === key ? (state.dir === "asc" ? "desc" : "asc") : (numeric ? "desc" : "asc");
      state.key = key;
      render();
    });
    head.appendChild(th);
  }
  const body = el("tbody");
  table.appendChild(el("thead")).appendChild(head);
  table.appendChild(body);
  const text = r => columns.filter(c => !c[2]).map(c => String(r[c[0]])).join("\u0001").toLowerCase();
  const haystacks = rows.map(text);
  function render() {
    const f = state.filter.toLowerCase();
    let shown = rows.map((r, k) => k).filter(k => !f || haystacks[k].includes(f));
    if (state.key) {
      const col = columns.find(c => c[0] === state.key), sign = state.dir === "asc" ? 1 : -1;
      shown.sort((a, b) => {
        const x = rows[a][state.key], y = rows[b][state.key];
        return sign * (col[2] ? x - y : String(x).localeCompare(String(y))) || a - b;
      });
    }
    const html = [];
    for (const k of shown) {
      const r = rows[k];
      html.push("<tr>" + columns.map(([key, , numeric, format]) =>
          "<td" + (numeric ? " class=num" : "") + ">" + esc(format ? format(r[key], r) : r[key]) + "</td>").join("") + "</tr>");
    }
    body.innerHTML = html.join("");
    for (const th of head.children) {
      if (th.getAttribute("data-key") === state.key) th.setAttribute("data-dir", state.dir);
      else th.removeAttribute("data-dir");
    }
    table.setAttribute("data-sort", state.key || "");
    table.setAttribute("data-dir", state.key ? state.dir : "");
    table.setAttribute("data-filter", state.filter);
    table.setAttribute("data-rows", shown.length);
    table.setAttribute("data-all-rows", rows.length);
    if (countId) document.getElementById(countId).textContent = shown.length + " of " + rows.length;
  }
  if (filterId) {
    const input = document.getElementById(filterId);
    input.addEventListener("input", () => { state.filter = input.value; render(); });
  }
  render();
  return table;
}

const flashRows = R.flash.map(p => Object.assign({}, p, {label: p.name || "(" + p.section + ")",
    saving_pct: p.size ? 100 * (p.size - p.compressed_size) / p.size : 0}));
const pct = v => v ? v.toFixed(1) + "%" : "";
treemap("treemap-flash", R.flash, p => p.compressed_size, true);
const modules = R.inputs !== "elf";  // a text-module link: modules and areas
const [objectTitle, sectionTitle] = modules ? ["Module", "Area"] : ["Object", "Section"];
sortableTable("table-flash", flashRows, [
  ["object", objectTitle], ["section", sectionTitle], ["label", modules ? "Symbol" : "Function"], ["address", "Address", true, hex],
  ["size", "Size", true], ["compressed_size", "Compressed", true], ["saving", "Saving", true],
  ["saving_pct", "Saving %", true, pct], ["moved_words", "Words moved", true]], "count-flash", "filter-flash");
for (const key of ["ram", "eeprom"]) {
  treemap("treemap-" + key, R[key], p => p.size, false);
  sortableTable("table-" + key, R[key].map(p => Object.assign({}, p, {label: p.name || "(" + p.section + ")"})), [
    ["object", objectTitle], ["section", sectionTitle], ["label", modules ? "Symbol" : "Variable"], ["address", "Address", true, hex],
    ["size", "Size", true]], "count-" + key, "filter-" + key);
}
{
  const procs = R.mini_procedures.map(p => ({address: p.address, size: p.size, count: p.sites.length,
      kind: p.in_code ? "copy in the code" : "mini procedure",
      places: p.sites.slice(0, 12).map(s => (s.place || hex(s.address)) + " (" + s.words + " words)").join(", ") +
          (p.sites.length > 12 ? ", and " + (p.sites.length - 12) + " more" : "")}));
  document.getElementById("procedures-note").textContent = procs.length ?
      procs.length + " targets; each place it was made from lost its words to one call or jump." : "None.";
  sortableTable("table-procedures", procs, [["address", "Address", true, hex], ["kind", "Kind"], ["size", "Size", true],
      ["count", "Places", true], ["places", "Made from"]]);
  document.getElementById("kept-note").textContent = R.kept_whole.length ?
      "Code the compressor left exactly as linked, and why." : "None.";
  sortableTable("table-kept", R.kept_whole.map(k => ({start: k.start, end: k.end, size: k.end - k.start,
      place: k.place, why: k.why})), [["start", "Start", true, hex], ["end", "End", true, hex],
      ["size", "Bytes", true], ["place", "Where"], ["why", "Why"]]);
}

// ?sort=<column>[,<column>...] clicks those column titles of the flash table in turn,
// ?filter=<text> types into its filter.
{
  const q = new URLSearchParams(location.search);
  if (q.has("filter")) {
    const input = document.getElementById("filter-flash");
    input.value = q.get("filter");
    input.dispatchEvent(new Event("input"));
  }
  for (const key of (q.get("sort") || "").split(",").filter(Boolean)) {
    const th = document.getElementById("table-flash-" + key);
    if (th) th.click();
  }
}
document.body.setAttribute("data-ready", "1");
</script>
</body></html>
)PAGE";

}  // namespace

// Joins the three parts into one page. The JSON can stand there unchanged because its strings
// contain no '<', so no name in it can close the script element early.
std::string sizeReportHtml(const SizeReport& report) {
    return page_head + sizeReportJson(report) + page_tail;
}

// Tells whether the path ends in one of the two kinds the writer knows. The comparison is
// case-sensitive, and something must stand before the suffix: out.html passes, .json alone does
// not.
bool sizeReportPathValid(const std::string& path) {
    const auto ends = [&](std::string_view suffix) {
        // The length test comes first, as the subtraction behind it would wrap for a path shorter
        // than the suffix.
        return path.size() > suffix.size() && path.compare(path.size() - suffix.size(), suffix.size(), suffix) == 0;
    };
    return ends(".html") || ends(".json");
}

// Writes the page for a path ending in .html and the bare JSON for every other path. It does not
// reject other endings itself, so the caller should ask sizeReportPathValid first.
void writeSizeReport(const SizeReport& report, const std::string& path) {
    const bool html = path.size() > 5 && path.compare(path.size() - 5, 5, ".html") == 0;
    // The text is complete before the output is opened, so the file is open only while finished
    // text is written.
    const std::string json = sizeReportJson(report);
    FileHandle stream(openImageOutput(path, nullptr, "w"));
    // Head, JSON and tail go out one after the other, giving the same bytes as sizeReportHtml
    // without building the joined string in memory.
    if (html) std::fputs(page_head, stream.get());
    std::fwrite(json.data(), 1, json.size(), stream.get());
    if (html) std::fputs(page_tail, stream.get());
    closeOutput(stream, path);
}
