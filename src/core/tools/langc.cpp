// Turns a readable language source (window<TAB>key<TAB>text a line) into the coded language file
// the program reads. Used at build time: langc <source.txt> <target.dat>
#include "core/languagefile.h"

#include <QCoreApplication>
#include <QTextStream>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QTextStream err(stderr);
    const QStringList args = app.arguments();
    if (args.size() != 3) {
        err << "usage: langc <source.txt> <target.dat>\n";
        return 2;
    }
    QStringList errors;
    const QList<LanguageFile::Row> rows = LanguageFile::readSource(args.at(1), &errors);
    for (const QString &e : std::as_const(errors))
        err << args.at(1) << ": " << e << '\n';
    if (!errors.isEmpty() || rows.isEmpty())
        return 1;
    if (!LanguageFile::write(args.at(2), rows)) {
        err << "cannot write " << args.at(2) << '\n';
        return 1;
    }
    return 0;
}
