/*
 * Reads and writes a molecule as a Fenske-Hall Z-matrix, checking each value as it is read.
 * ReadFenskeHallZMatrix pulls typed values from AtomReader, whose single WordReader splits the
 * input and holds the line counts for the whole read. A bad or missing value ends the read through
 * Refuse, which throws, so the caller gets the full list or none. WriteFenskeHallZMatrix writes
 * the same layout without a title.
 */
#include "crystal/FenskeHallZMatrix.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <iostream>
#include <sstream>

#include "core/VarnexException.h"

namespace Varnex
{

namespace
{

const std::string kImport = "ZScatterer::ImportFenskeHallZMatrix()";
// The longest title line that is skipped, without its line end.
constexpr std::size_t kMaxTitleLength = 99;

// Blank-separated words with the line each begins on, as formatted input sees them.
class WordReader
{
public:
   explicit WordReader(std::istream& is) : mIs(is) {}

   // False at the end of the input.
   bool Next(std::string& word)
   {
      word.clear();
      int c = mIs.get();
      while (c != EOF && std::isspace(c))
      {
         if (c == '\n')
            ++mLine;
         c = mIs.get();
      }
      if (c == EOF)
         return false;
      mWordLine = mLine;
      while (c != EOF && !std::isspace(c))
      {
         word += static_cast<char>(c);
         c = mIs.get();
      }
      if (c == '\n')
         ++mLine;
      return true;
   }
   // Consumes the first line; false when it is longer than the longest title.
   bool SkipTitle()
   {
      std::string title;
      std::getline(mIs, title);
      if (!mIs.eof())
         ++mLine;
      if (!title.empty() && title.back() == '\r')
         title.pop_back();
      return title.size() <= kMaxTitleLength;
   }
   int WordLine() const { return mWordLine; }
   int Line() const { return mLine; }

private:
   std::istream& mIs;
   int mLine = 1;
   int mWordLine = 1;
};

// Atom 0 stands for a value outside any atom and leaves the atom out of the message.
[[noreturn]] void Refuse(int line, int atom, const std::string& what)
{
   std::ostringstream message;
   message << kImport << ": line " << line;
   if (atom > 0)
      message << " (atom " << atom << ")";
   message << ": " << what;
   throw VarnexException(message.str(), InputRefused{});
}

class AtomReader
{
public:
   explicit AtomReader(std::istream& is) : mWords(is) {}

   WordReader& Words() { return mWords; }

   std::string Word(int atom, const char* what)
   {
      std::string word;
      if (!mWords.Next(word))
         Refuse(mWords.Line(), atom, std::string("the file ends before the ") + what);
      return word;
   }
   int Integer(int atom, const char* what)
   {
      const std::string word = Word(atom, what);
      int value = 0;
      // The whole word must be used up, so "12a" and "1.0" are refused, as is "+3", since
      // from_chars takes no plus sign.
      const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), value);
      if (error != std::errc() || end != word.data() + word.size())
         Refuse(mWords.WordLine(), atom,
                std::string("the ") + what + " is not an integer: \"" + word + "\"");
      return value;
   }
   float Number(int atom, const char* what)
   {
      const std::string word = Word(atom, what);
      float value = 0;
      const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), value);
      // The finite test is needed because from_chars also accepts "inf" and "nan".
      if (error != std::errc() || end != word.data() + word.size() || !std::isfinite(value))
         Refuse(mWords.WordLine(), atom,
                std::string("the ") + what + " is not a number: \"" + word + "\"");
      return value;
   }
   // A reference of atom n: an earlier atom, 1 .. n - 1.
   int Reference(int atom, const char* what)
   {
      // As an atom refers only to earlier ones, atoms can be placed in list order: atom 4 may name
      // 1, 2 or 3.
      const int value = Integer(atom, what);
      if (value < 1 || value >= atom)
         Refuse(mWords.WordLine(), atom,
                std::string("the ") + what + " must be an earlier atom (1 to " +
                    std::to_string(atom - 1) + "), read " + std::to_string(value));
      return value;
   }

private:
   WordReader mWords;
};

} // namespace

std::vector<FenskeHallAtom> ReadFenskeHallZMatrix(std::istream& is)
{
   AtomReader reader(is);
   // Only the first character is looked at, and peek leaves it for the reader: a digit means the
   // count starts there, anything else that a title line comes first. Empty input also goes this
   // way and is then refused at the atom count.
   const int first = is.peek();
   if (first == EOF || first < '0' || first > '9')
   {
      std::cout << kImport << ":getting rid of first line..." << std::endl;
      if (!reader.Words().SkipTitle())
         Refuse(1, 0,
                "the title line is longer than " + std::to_string(kMaxTitleLength) + " characters");
   }
   const int nbAtom = reader.Integer(0, "atom count");
   if (nbAtom < 1)
      Refuse(reader.Words().WordLine(), 0,
             "the atom count must be at least 1, read " + std::to_string(nbAtom));
   std::vector<FenskeHallAtom> atoms;
   // The values per atom grow with n: atom 2 has only a bond, atom 3 adds an angle, and from atom
   // 4 on there is a dihedral. Text after the last atom is not read.
   for (int n = 1; n <= nbAtom; ++n)
   {
      FenskeHallAtom atom;
      atom.symbol = reader.Word(n, "symbol");
      atom.line = reader.Words().WordLine();
      std::cout << atom.symbol;
      if (n == 1)
      {
         // Must be present and an integer, but is only echoed, not stored.
         const int ignored = reader.Integer(n, "number after the first symbol");
         std::cout << " " << ignored;
      }
      else
      {
         atom.bondAtom = reader.Reference(n, "bond atom");
         atom.bondLength = reader.Number(n, "bond length");
         std::cout << " " << atom.bondAtom << " " << atom.bondLength;
      }
      if (n >= 3)
      {
         atom.angleAtom = reader.Reference(n, "angle atom");
         if (atom.angleAtom == atom.bondAtom)
            Refuse(reader.Words().WordLine(), n, "the angle atom is the bond atom");
         atom.bondAngle = reader.Number(n, "bond angle");
         std::cout << " " << atom.angleAtom << " " << atom.bondAngle;
      }
      if (n >= 4)
      {
         atom.dihedAtom = reader.Reference(n, "dihedral atom");
         // With the test on the angle atom this makes all three references distinct, as a dihedral
         // needs four different atoms.
         if (atom.dihedAtom == atom.bondAtom || atom.dihedAtom == atom.angleAtom)
            Refuse(reader.Words().WordLine(), n, "the dihedral atom is the bond or the angle atom");
         atom.dihedralAngle = reader.Number(n, "dihedral angle");
         std::cout << " " << atom.dihedAtom << " " << atom.dihedralAngle;
      }
      std::cout << std::endl;
      atoms.push_back(atom);
   }
   return atoms;
}

void WriteFenskeHallZMatrix(std::ostream& os, const std::vector<FenskeHallAtom>& atoms)
{
   // An empty list writes nothing, as the reader refuses a count of 0.
   if (atoms.empty())
      return;
   // A stream of its own keeps the caller's precision and flags out of the file.
   std::ostringstream text;
   // The count comes first, so the text starts with a digit and the reader does not look for a
   // title.
   text << atoms.size() << "\n";
   for (std::size_t i = 0; i < atoms.size(); ++i)
   {
      const FenskeHallAtom& atom = atoms[i];
      text << atom.symbol;
      // Fills the place of the integer that the reader expects after the first symbol.
      if (i == 0)
         text << " 1";
      else
         text << " " << atom.bondAtom << " " << atom.bondLength;
      if (i >= 2)
         text << " " << atom.angleAtom << " " << atom.bondAngle;
      if (i >= 3)
         text << " " << atom.dihedAtom << " " << atom.dihedralAngle;
      text << "\n";
   }
   os << text.str();
}

} // namespace Varnex
