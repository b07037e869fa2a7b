// The progress window's rich-text content: any RTF text read, written in
// the canonical form and read again; any plain text put in and appended.
#include "fuzz_support.h"

#include "ui/messages/richtextcontent.h"

using namespace ajustor;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString input = fuzz::utf16Text(data, size);

    RichTextContent read;
    read.setRtf(input);
    const QString canonical = read.rtf();
    FUZZ_CHECK(canonical.endsWith(QStringLiteral("}\r\n")));
    RichTextContent again;
    again.setRtf(canonical);
    FUZZ_CHECK(again.plainText() == read.plainText());
    FUZZ_CHECK(again.rtf() == canonical);

    // Whatever is appended, the document stays one that reads back as it shows.
    read.appendline(input);
    FUZZ_CHECK(read.rtf().endsWith(QStringLiteral("}\r\n")));
    RichTextContent reread;
    reread.setRtf(read.rtf());
    FUZZ_CHECK(reread.plainText() == read.plainText());
    read.append(input);
    reread.setRtf(read.rtf());
    FUZZ_CHECK(reread.plainText() == read.plainText());
    return 0;
}
