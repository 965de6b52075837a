/*
 * Names the enemy codes as values of a 32-bit enumeration and declares that enumeration to the
 * runtime as a value type. A code carries both indexes of its record: dividing by 100 gives the
 * group and the remainder gives the index. The runtime name is registered in GameData.cpp, whose
 * static initialiser builds the tables that these codes address.
 */
#pragma once
// Game.EnemyCode: the combined code of an enemy record of GameData
// (group * 100 + index), one named value per record. The stage lists box
// their enemy codes as this type, so a reader meets them as enumeration
// values that unbox and convert like boxed integers.

#include "Platform/Aotrun/Managed.h"

#include <cstdint>

namespace Game
{
// Groups run from 0 to 20, and within each the indexes start at 0 without gaps. Enemy1406, for
// example, is group 14, index 6. A group has room for indexes 0 to 99, since 100 would give the
// first code of the next group. Keep the values in step with the rows of enemyRecords.
KELTO_ENUM(EnemyCode, int32_t,
    Enemy0 = 0, Enemy1 = 1, Enemy2 = 2, Enemy3 = 3, Enemy4 = 4, Enemy5 = 5, Enemy6 = 6, Enemy7 = 7, Enemy8 = 8,
    Enemy100 = 100, Enemy101 = 101, Enemy102 = 102, Enemy103 = 103, Enemy104 = 104,
    Enemy200 = 200, Enemy201 = 201, Enemy202 = 202, Enemy203 = 203,
    Enemy300 = 300, Enemy301 = 301,
    Enemy400 = 400, Enemy401 = 401, Enemy402 = 402, Enemy403 = 403, Enemy404 = 404,
    Enemy500 = 500, Enemy501 = 501, Enemy502 = 502, Enemy503 = 503, Enemy504 = 504, Enemy505 = 505,
    Enemy600 = 600, Enemy601 = 601, Enemy602 = 602, Enemy603 = 603, Enemy604 = 604, Enemy605 = 605, Enemy606 = 606,
    Enemy700 = 700, Enemy701 = 701, Enemy702 = 702, Enemy703 = 703,
    Enemy800 = 800, Enemy801 = 801, Enemy802 = 802, Enemy803 = 803,
    Enemy900 = 900, Enemy901 = 901, Enemy902 = 902, Enemy903 = 903, Enemy904 = 904, Enemy905 = 905, Enemy906 = 906,
    Enemy1000 = 1000, Enemy1001 = 1001, Enemy1002 = 1002, Enemy1003 = 1003,
    Enemy1100 = 1100, Enemy1101 = 1101, Enemy1102 = 1102,
    Enemy1200 = 1200, Enemy1201 = 1201, Enemy1202 = 1202, Enemy1203 = 1203,
    Enemy1300 = 1300, Enemy1301 = 1301, Enemy1302 = 1302, Enemy1303 = 1303, Enemy1304 = 1304,
    Enemy1400 = 1400, Enemy1401 = 1401, Enemy1402 = 1402, Enemy1403 = 1403, Enemy1404 = 1404, Enemy1405 = 1405,
    Enemy1406 = 1406,
    Enemy1500 = 1500, Enemy1501 = 1501, Enemy1502 = 1502, Enemy1503 = 1503, Enemy1504 = 1504, Enemy1505 = 1505,
    Enemy1506 = 1506, Enemy1507 = 1507, Enemy1508 = 1508, Enemy1509 = 1509,
    Enemy1600 = 1600, Enemy1601 = 1601, Enemy1602 = 1602, Enemy1603 = 1603, Enemy1604 = 1604, Enemy1605 = 1605,
    Enemy1700 = 1700, Enemy1701 = 1701, Enemy1702 = 1702, Enemy1703 = 1703, Enemy1704 = 1704,
    Enemy1800 = 1800, Enemy1801 = 1801, Enemy1802 = 1802, Enemy1803 = 1803, Enemy1804 = 1804, Enemy1805 = 1805,
    Enemy1806 = 1806, Enemy1807 = 1807, Enemy1808 = 1808, Enemy1809 = 1809,
    Enemy1900 = 1900, Enemy1901 = 1901, Enemy1902 = 1902, Enemy1903 = 1903, Enemy1904 = 1904, Enemy1905 = 1905,
    Enemy2000 = 2000, Enemy2001 = 2001, Enemy2002 = 2002, Enemy2003 = 2003, Enemy2004 = 2004)
} // namespace Game

// Stands outside the namespace with the full name, after the enumeration it refers to.
KELTO_VALUE_TYPE(Game::EnemyCode)
