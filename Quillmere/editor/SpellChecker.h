#pragma once

#include <QHash>
#include <QString>
#include <QStringView>

#include <memory>
#include <unordered_map>

struct Hunhandle;

namespace quillmere::editor {

// Spelling by Hunspell over one dictionary: the locale's, else en_US, from
// the system's dictionary folders. Without a dictionary every word is
// correct. Answers are cached per word, so checking a long paragraph again
// after a keystroke only looks up words. Main thread only.
class SpellChecker {
 public:
  // The dictionary for `localeName` ("de_DE"), else en_US.
  explicit SpellChecker(const QString& localeName);
  ~SpellChecker();
  SpellChecker(const SpellChecker&) = delete;
  SpellChecker& operator=(const SpellChecker&) = delete;

  // The process's checker for the system locale, made on first use.
  static SpellChecker& shared();

  bool hasDictionary() const { return handle_ != nullptr; }
  // The dictionary's name ("en_US"), empty without one.
  QString dictionary() const { return dictionary_; }
  bool isCorrect(QStringView word);

 private:
  Hunhandle* handle_ = nullptr;
  QString dictionary_;
  bool utf8_ = true;
  // Looked up by view, so checking a known word allocates nothing.
  struct ViewHash {
    using is_transparent = void;
    size_t operator()(QStringView word) const { return qHash(word); }
  };
  struct ViewEqual {
    using is_transparent = void;
    bool operator()(QStringView a, QStringView b) const { return a == b; }
  };
  std::unordered_map<QString, bool, ViewHash, ViewEqual> answers_;
};

// The folders searched for "<name>.aff" and "<name>.dic".
QStringList dictionaryFolders();

}  // namespace quillmere::editor
