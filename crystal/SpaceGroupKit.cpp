#include "crystal/SpaceGroupKit.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <exception>
#include <vector>

#include <gemmi/symmetry.hpp>

#include "crystal/SchoenfliesSymbols.h"

namespace Varnex
{

namespace
{

// gemmi writes rotations and translations in 24ths; every tabulated translation is a whole
// number of twelfths.
constexpr int kGemmiPerTwelfth = gemmi::Op::DEN / 12;

// gemmi's table starts with the 530 settings of the International Tables, in their order; the
// entries after them are extra settings of other programs, which are not ours to identify.
constexpr int kNbTabulatedSettings = 530;

const gemmi::SpaceGroup& TabulatedSetting(int i)
{
   return gemmi::spacegroup_tables::main[i];
}

int TabulatedIndex(const gemmi::SpaceGroup* sg)
{
   if (sg == nullptr)
      return -1;
   const long i = sg - &gemmi::spacegroup_tables::main[0];
   return (i >= 0 && i < kNbTabulatedSettings) ? static_cast<int>(i) : -1;
}

std::string Trim(const std::string& s)
{
   const auto first = s.find_first_not_of(" \t");
   if (first == std::string::npos)
      return "";
   const auto last = s.find_last_not_of(" \t");
   return s.substr(first, last - first + 1);
}

std::string ToLower(std::string s)
{
   for (char& c : s)
      c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
   return s;
}

void FillRecord(const gemmi::SpaceGroup& sg, SgSymbolRecord& record)
{
   record.mNumber = sg.number;
   record.mSchoenflies = SchoenfliesSymbol(sg.number);
   record.mQualifier = sg.qualifier;
   record.mHermannMauguin = sg.hm;
   record.mExtension = sg.ext ? std::string(1, sg.ext) : std::string();
   record.mHall = sg.hall;
}

// The setting of a number with an optional suffix: an extension ("1", "2", "H", "R") or a
// qualifier ("b1", "c", "ba-c"); without one, the first setting of the number.
int FindNumberedSetting(int number, const std::string& suffix)
{
   if (number < 1 || number > 230)
      return -1;
   for (int i = 0; i < kNbTabulatedSettings; ++i)
   {
      const gemmi::SpaceGroup& sg = TabulatedSetting(i);
      if (sg.number != number)
         continue;
      if (suffix.empty())
         return i;
      const bool extensionMatches = suffix.size() == 1 && sg.ext != 0 &&
                                    std::toupper(static_cast<unsigned char>(suffix[0])) == sg.ext;
      if (extensionMatches || ToLower(suffix) == sg.qualifier)
         return i;
   }
   return -1;
}

// "14", "227:2", "C2h^5", "Oh^7:2": the part before the colon names the number.
int FindByNumberOrSchoenflies(const std::string& text)
{
   const auto colon = text.find(':');
   const std::string head = Trim(text.substr(0, colon));
   const std::string suffix = colon == std::string::npos ? "" : Trim(text.substr(colon + 1));
   if (head.empty())
      return -1;
   int number = 0;
   if (std::all_of(head.begin(), head.end(), [](char c) { return c >= '0' && c <= '9'; }))
   {
      if (head.size() > 3)
         return -1;
      number = std::stoi(head);
   }
   else
   {
      const std::string lower = ToLower(head);
      for (int n = 1; n <= 230 && number == 0; ++n)
         if (ToLower(SchoenfliesSymbol(n)) == lower)
            number = n;
   }
   return FindNumberedSetting(number, suffix);
}

// A change of basis is taken when it keeps the lattice: an origin shift "(0 0 1)", or a triplet
// "(x,y,-x+z)" whose rotation part is an integer matrix of determinant +-1. Others (cell
// multiplications) are refused: gemmi's parser multiplies their numbers in int and grows
// centring vectors for them by the cube of the determinant.
bool IsAcceptedChangeOfBasis(const std::string& hall)
{
   const auto open = hall.find('(');
   if (open == std::string::npos)
      return true;
   const auto close = hall.find(')', open);
   if (close == std::string::npos)
      return false; // the parser reports it
   const std::string cob = hall.substr(open + 1, close - open - 1);
   if (cob.find(',') == std::string::npos)
      return true;
   if (cob.size() > 40 || cob.find('*') != std::string::npos)
      return false;
   try
   {
      const gemmi::Op op = gemmi::parse_triplet(cob);
      for (const auto& row : op.rot)
         for (int v : row)
            if (v % gemmi::Op::DEN != 0)
               return false;
      const int unit = gemmi::Op::DEN * gemmi::Op::DEN * gemmi::Op::DEN;
      return std::abs(op.det_rot()) == unit;
   }
   catch (const std::exception&)
   {
      return false;
   }
}

// Longer digit runs than any Hall symbol holds are refused before they reach int arithmetic.
// A screw subscript ("21") on a rotation whose axis is implicit and not x, y or z (the second "2"
// after a 1 or 3, a diagonal axis): gemmi would index its translation with a negative axis.
bool HasScrewWithoutPrincipalAxis(const std::string& symbol)
{
   // gemmi reads a C string: it ends at the first NUL.
   const std::string hall = symbol.substr(0, symbol.find('\0'));
   std::size_t p = hall.find_first_not_of(" \t_");
   if (p != std::string::npos && hall[p] == '-')
      p = hall.find_first_not_of(" \t_", p + 1);
   if (p == std::string::npos)
      return false;
   const std::string operators = hall.substr(p + 1, hall.find('(') - (p + 1));
   int pos = 0, prev = 0;
   std::size_t start = 0;
   while ((start = operators.find_first_not_of(" \t_", start)) != std::string::npos)
   {
      const std::size_t end = std::min(operators.find_first_of(" \t_", start), operators.size());
      std::string token = operators.substr(start, end - start);
      start = end;
      ++pos;
      if (token == "1")
         continue;
      if (token[0] == '-')
         token.erase(0, 1);
      if (token.empty() || token[0] < '1' || token[0] > '6')
         return false; // gemmi refuses it cleanly
      const int n = token[0] - '0';
      bool screw = false, principal = false, diagonal = false;
      for (std::size_t i = 1; i < token.size(); ++i)
      {
         const char c = token[i];
         screw = screw || (c >= '1' && c <= '5');
         diagonal = diagonal || c == '\'' || c == '"' || c == '*';
         principal = principal || c == 'x' || c == 'y' || c == 'z';
      }
      if (!principal && !diagonal)
         principal = pos == 1 || (pos == 2 && n == 2 && (prev == 2 || prev == 4));
      if (screw && !principal)
         return true;
      prev = n;
   }
   return false;
}

bool HasLongDigitRun(const std::string& text)
{
   int run = 0;
   for (char c : text)
   {
      run = (c >= '0' && c <= '9') ? run + 1 : 0;
      if (run > 2)
         return true;
   }
   return false;
}

bool ToTwelfths(const gemmi::Op::Tran& t, std::array<int, 3>& out)
{
   for (int i = 0; i < 3; ++i)
   {
      if (t[i] % kGemmiPerTwelfth != 0)
         return false;
      out[i] = ((t[i] / kGemmiPerTwelfth) % 12 + 12) % 12;
   }
   return true;
}

bool ToSeitz(const gemmi::Op& op, SgSeitzMatrix& smx)
{
   for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j)
      {
         if (op.rot[i][j] % gemmi::Op::DEN != 0)
            return false;
         smx.mR[3 * i + j] = op.rot[i][j] / gemmi::Op::DEN;
      }
   return ToTwelfths(op.tran, smx.mT);
}

// Of the inversion translations t + c (c a lattice translation) the one closest to the origin,
// so that a group with an inversion centre at the origin reports it there.
std::array<int, 3> ReduceInversionTranslation(const SgOps& ops, const std::array<int, 3>& t)
{
   std::array<int, 3> best = t;
   for (int i = 0; i < ops.mNbLatticeTranslation; ++i)
   {
      std::array<int, 3> candidate;
      for (int j = 0; j < 3; ++j)
         candidate[j] = (t[j] + ops.mLatticeTranslation[i][j]) % 12;
      const int sumCandidate = candidate[0] + candidate[1] + candidate[2];
      const int sumBest = best[0] + best[1] + best[2];
      if (sumCandidate < sumBest || (sumCandidate == sumBest && candidate < best))
         best = candidate;
   }
   return best;
}

bool FillOps(const gemmi::GroupOps& g, SgOps& ops)
{
   SgOps result;
   if (g.cen_ops.empty() || g.cen_ops.size() > kSgMaxLatticeTranslations || g.sym_ops.empty() ||
       g.sym_ops[0] != gemmi::Op::identity())
      return false;
   result.mNbLatticeTranslation = static_cast<int>(g.cen_ops.size());
   for (size_t i = 0; i < g.cen_ops.size(); ++i)
      if (!ToTwelfths(g.cen_ops[i], result.mLatticeTranslation[i]))
         return false;

   // A centrosymmetric group keeps its proper operations; the improper ones are their inverted
   // copies, generated from the translation of the -1 operation.
   const gemmi::Op* inversion = g.find_by_rotation(gemmi::Op::identity().negated_rot());
   result.mInversionFlag = inversion ? 2 : 1;
   std::vector<const gemmi::Op*> kept;
   for (const gemmi::Op& op : g.sym_ops)
      if (!inversion || op.det_rot() > 0)
         kept.push_back(&op);
   if (kept.size() > kSgMaxSeitzMatrices || (inversion && 2 * kept.size() != g.sym_ops.size()))
      return false;
   result.mNbSeitzMatrix = static_cast<int>(kept.size());
   for (size_t i = 0; i < kept.size(); ++i)
      if (!ToSeitz(*kept[i], result.mSeitzMatrix[i]))
         return false;
   if (inversion)
   {
      std::array<int, 3> t;
      if (!ToTwelfths(inversion->tran, t))
         return false;
      result.mInversionTranslation = ReduceInversionTranslation(result, t);
   }
   ops = result;
   return true;
}

gemmi::Op ToGemmi(const SgSeitzMatrix& smx)
{
   gemmi::Op op;
   for (int i = 0; i < 3; ++i)
   {
      for (int j = 0; j < 3; ++j)
         op.rot[i][j] = smx.mR[3 * i + j] * gemmi::Op::DEN;
      op.tran[i] = smx.mT[i] * kGemmiPerTwelfth;
   }
   return op;
}

gemmi::GroupOps ToGemmi(const SgOps& ops)
{
   gemmi::GroupOps g;
   for (int i = 0; i < ops.mNbLatticeTranslation; ++i)
      g.cen_ops.push_back({ops.mLatticeTranslation[i][0] * kGemmiPerTwelfth,
                           ops.mLatticeTranslation[i][1] * kGemmiPerTwelfth,
                           ops.mLatticeTranslation[i][2] * kGemmiPerTwelfth});
   for (int i = 0; i < ops.mNbSeitzMatrix; ++i)
      g.sym_ops.push_back(ToGemmi(ops.mSeitzMatrix[i]));
   if (ops.mInversionFlag == 2)
      for (int i = 0; i < ops.mNbSeitzMatrix; ++i)
      {
         const gemmi::Op& op = g.sym_ops[i];
         gemmi::Op inverted{op.negated_rot(), {}};
         for (int j = 0; j < 3; ++j)
            inverted.tran[j] = ops.mInversionTranslation[j] * kGemmiPerTwelfth - op.tran[j];
         g.sym_ops.push_back(inverted.wrap());
      }
   return g;
}

// The operators of the 530 settings, parsed once from their Hall symbols.
const std::vector<gemmi::GroupOps>& TabulatedOperators()
{
   static const std::vector<gemmi::GroupOps> table = []
   {
      std::vector<gemmi::GroupOps> t;
      t.reserve(kNbTabulatedSettings);
      for (int i = 0; i < kNbTabulatedSettings; ++i)
         t.push_back(TabulatedSetting(i).operations());
      return t;
   }();
   return table;
}

} // namespace

void ResetSgOps(SgOps& ops)
{
   ops = SgOps();
}

int LookupSpaceGroupSymbol(const std::string& symbol, SgSymbolRecord& record)
{
   const std::string text = Trim(symbol);
   if (text.empty())
      return 0;
   int index = -1;
   if ((text[0] >= '0' && text[0] <= '9') || text.find('^') != std::string::npos)
      index = FindByNumberOrSchoenflies(text);
   else
      index = TabulatedIndex(gemmi::find_spacegroup_by_name(text));
   if (index < 0)
      return 0;
   FillRecord(TabulatedSetting(index), record);
   return record.mNumber;
}

int ParseHallSymbol(const std::string& hall, SgOps& ops)
{
   if (Trim(hall).empty() || HasLongDigitRun(hall) || HasScrewWithoutPrincipalAxis(hall) ||
       !IsAcceptedChangeOfBasis(hall))
      return 0;
   try
   {
      const gemmi::GroupOps g = gemmi::symops_from_hall(hall.c_str());
      return FillOps(g, ops) ? 1 : 0;
   }
   catch (const std::exception&)
   {
      return 0;
   }
}

void IdentifyTabulatedSetting(const SgOps& ops, SgSymbolRecord& record)
{
   const gemmi::GroupOps g = ToGemmi(ops);
   const std::vector<gemmi::GroupOps>& table = TabulatedOperators();
   for (int i = 0; i < kNbTabulatedSettings; ++i)
      if (g.is_same_as(table[i]))
      {
         FillRecord(TabulatedSetting(i), record);
         return;
      }
   record = SgSymbolRecord();
}

std::string RTMx2XYZ(const SgSeitzMatrix& smx)
{
   return ToGemmi(smx).triplet('x');
}

} // namespace Varnex
