/*
 * Checks single words against a Hunspell dictionary found on the system. The constructor picks the
 * dictionary, and isCorrect encodes each new word for it and remembers the answer. Without a
 * dictionary no word is reported as wrong.
 */
#include "editor/SpellChecker.h"

#include <QFile>
#include <QLocale>
#include <QStringList>

#include <hunspell.h>

namespace quillmere::editor {

QStringList dictionaryFolders() {
  return {QStringLiteral("/usr/share/hunspell"), QStringLiteral("/usr/share/myspell"),
          QStringLiteral("/usr/share/myspell/dicts")};
}

SpellChecker::SpellChecker(const QString& localeName) {
  // Tries the given locale in all folders before falling back to en_US; the first pair of files
  // that loads is used.
  for (const QString& name : {localeName, QStringLiteral("en_US")}) {
    for (const QString& folder : dictionaryFolders()) {
      const QString aff = folder + u'/' + name + QStringLiteral(".aff");
      const QString dic = folder + u'/' + name + QStringLiteral(".dic");
      if (name.isEmpty() || !QFile::exists(aff) || !QFile::exists(dic)) continue;
      handle_ = Hunspell_create(QFile::encodeName(aff).constData(), QFile::encodeName(dic).constData());
      if (!handle_) continue;
      dictionary_ = name;
      utf8_ = qstricmp(Hunspell_get_dic_encoding(handle_), "UTF-8") == 0;
      return;
    }
  }
}

SpellChecker::~SpellChecker() {
  if (handle_) Hunspell_destroy(handle_);
}

SpellChecker& SpellChecker::shared() {
  // Created on the first call, so the dictionary is loaded once and only when needed.
  static SpellChecker checker(QLocale::system().name());
  return checker;
}

bool SpellChecker::isCorrect(QStringView word) {
  if (!handle_ || word.isEmpty()) return true;
  if (auto it = answers_.find(word); it != answers_.end()) return it->second;
  // Other dictionaries here are Latin-1; a word they can't hold is unknown to them.
  const QByteArray encoded = utf8_ ? word.toUtf8() : word.toLatin1();
  const bool correct = Hunspell_spell(handle_, encoded.constData()) != 0;
  // The key is a copy, since the word is only a view of the caller's text.
  answers_.emplace(word.toString(), correct);
  return correct;
}

}  // namespace quillmere::editor
