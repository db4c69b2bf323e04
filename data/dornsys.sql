-- The system database dornsys.mdb, shipped in the program folder and only read by the
-- program. The build runs this script into build/bin/dornsys.mdb; declared types follow
-- dorn.sql. The rows are the program's own data (data/README.md describes them).

-- The data kinds the import dialog offers: Item is the import format code, memo the
-- tree path of group captions and the kind's caption, separated by "\".
CREATE TABLE [T_取込種類] (
  [Group] VARCHAR(255) COLLATE NOCASE,
  [No] INTEGER,
  [Item] VARCHAR(255) COLLATE NOCASE,
  [memo] VARCHAR(255) COLLATE NOCASE
);

INSERT INTO [T_取込種類] VALUES ('MapData', 1, 'SHP', '汎用形式\シェープファイル');
INSERT INTO [T_取込種類] VALUES ('MapData', 2, 'DXF', '汎用形式\DXF');
INSERT INTO [T_取込種類] VALUES ('MapData', 3, 'MIF', '汎用形式\MapInfo MIF/MID');
INSERT INTO [T_取込種類] VALUES ('MapData', 4, 'SIMA', '測量データ\SIMA');
INSERT INTO [T_取込種類] VALUES ('MapData', 5, 'SIMADM', '測量データ\SIMA-DM');
INSERT INTO [T_取込種類] VALUES ('MapData', 6, 'DM', '測量データ\DM');
INSERT INTO [T_取込種類] VALUES ('MapData', 7, 'DNK', '測量データ\基準点リスト (緯度経度)');
INSERT INTO [T_取込種類] VALUES ('MapData', 8, 'DNS', '測量データ\基準点リスト (平面直角)');
INSERT INTO [T_取込種類] VALUES ('MapData', 9, 'HTF', '地図データ\HTF');
INSERT INTO [T_取込種類] VALUES ('MapData', 10, '河川基盤', '地図データ\河川基盤地図');
INSERT INTO [T_取込種類] VALUES ('MapData', 11, 'SDF', '地図データ\レイヤ付きテキスト');
INSERT INTO [T_取込種類] VALUES ('MapData', 12, 'GXML', 'XML\G-XML');
INSERT INTO [T_取込種類] VALUES ('MapData', 13, 'JPGIS', 'XML\基盤地図情報 (JPGIS)');
INSERT INTO [T_取込種類] VALUES ('MapData', 14, 'OrgMesh', 'メッシュ\メッシュ値 CSV');
INSERT INTO [T_取込種類] VALUES ('MapData', 15, 'S5M', 'メッシュ\標高 5m メッシュ');
INSERT INTO [T_取込種類] VALUES ('MapData', 16, 'S10m', 'メッシュ\標高 10m メッシュ');
INSERT INTO [T_取込種類] VALUES ('MapData', 17, 'S50M', 'メッシュ\標高 50m メッシュ');
INSERT INTO [T_取込種類] VALUES ('MapData', 18, 'S250m', 'メッシュ\標高 250m メッシュ');
INSERT INTO [T_取込種類] VALUES ('MapData', 19, 'S1Km', 'メッシュ\標高 1km メッシュ');

-- Files of the folder-based kinds and attribute fields of template layers: the layer code
-- of a data file, the arc file a polygon file draws its boundary from, and the
-- comma-separated attribute field names of the layer LCode.
CREATE TABLE [T_DAT] (
  [Type] VARCHAR(255) COLLATE NOCASE,
  [No] INTEGER,
  [FileName] VARCHAR(255) COLLATE NOCASE,
  [LCode] VARCHAR(255) COLLATE NOCASE,
  [ArcFile] VARCHAR(255) COLLATE NOCASE,
  [Field] LONGTEXT COLLATE NOCASE
);
CREATE INDEX [T_DAT$Type] ON [T_DAT] ([Type], [LCode]);
CREATE INDEX [T_DAT$FileName] ON [T_DAT] ([FileName], [Type]);

INSERT INTO [T_DAT] VALUES ('EDIT', 1, NULL, 'EDIT0001', NULL, '名称,種別,備考');
INSERT INTO [T_DAT] VALUES ('EDIT', 2, NULL, 'EDIT0002', NULL, '名称,種別,備考');
INSERT INTO [T_DAT] VALUES ('EDIT', 3, NULL, 'EDIT0003', NULL, '名称,種別,面積,備考');
INSERT INTO [T_DAT] VALUES ('EDIT', 4, NULL, 'EDIT0004', NULL, '名称,種別,半径,備考');
INSERT INTO [T_DAT] VALUES ('EDIT', 5, NULL, 'EDIT0005', NULL, '文字列,備考');
INSERT INTO [T_DAT] VALUES ('河川基盤', 6, 'k-kasen.arc', 'KB0001', NULL, '河川名,河川コード,区間');
INSERT INTO [T_DAT] VALUES ('河川基盤', 7, 'k-teibo.arc', 'KB0002', NULL, '堤防名,左右岸');
INSERT INTO [T_DAT] VALUES ('河川基盤', 8, 'k-suiiki.pgn', 'KB0003', 'k-suiiki.arc', '水域名');
INSERT INTO [T_DAT] VALUES ('河川基盤', 9, 'k-kirogu.pnt', 'KB0004K', NULL, '距離標名,距離,設置年');
INSERT INTO [T_DAT] VALUES ('河川基盤', 13, 'r-kirogu.pnt', 'KB0004R', NULL, '距離標名,距離,設置年');
INSERT INTO [T_DAT] VALUES ('河川基盤', 14, 'k-sokuse.arc', 'KB0005K', NULL, '測線名,距離');
INSERT INTO [T_DAT] VALUES ('河川基盤', 15, 'r-sokuse.arc', 'KB0005R', NULL, '測線名,距離');
INSERT INTO [T_DAT] VALUES ('数値地図2500', 10, 'rdcl.arc', 'SD250001', NULL, '道路種別,幅員');
INSERT INTO [T_DAT] VALUES ('数値地図2500', 11, 'bld.pgn', 'SD250002', 'bld.arc', '建物種別');
INSERT INTO [T_DAT] VALUES ('数値地図2500', 12, 'adm.arc', 'SD250003', NULL, '行政コード');

-- Layer templates, one table per data kind: the layers whose codes and styles are known in
-- advance, appended to a project the first time it takes data of the kind. Colours are
-- three components; ColorR2..ColorB2 give both the label colour and the second ramp
-- colour. FillMode and PgnMode hold the stored (negated) form, as in T_レイヤ.
CREATE TABLE [L_EDIT] (
  [No] INTEGER NOT NULL,
  [Name] VARCHAR(255) COLLATE NOCASE,
  [Code] VARCHAR(255) COLLATE NOCASE,
  [Type] SMALLINT,
  [Draw] BOOLEAN,
  [FileType] VARCHAR(255) COLLATE NOCASE,
  [ColorR] SMALLINT,
  [ColorG] SMALLINT,
  [ColorB] SMALLINT,
  [PgnColorR] SMALLINT,
  [PgnColorG] SMALLINT,
  [PgnColorB] SMALLINT,
  [Style] SMALLINT,
  [PgnStyle] SMALLINT,
  [Width] SMALLINT,
  [FillMode] BOOLEAN,
  [PgnMode] BOOLEAN,
  [FontName] VARCHAR(255) COLLATE NOCASE,
  [FontSize] SMALLINT,
  [FontPos] SMALLINT,
  [FontUline] SMALLINT,
  [FontStyle] INTEGER,
  [AtrLabNo] INTEGER,
  [FontStrike] SMALLINT,
  [Index] INTEGER,
  [BMPPath] VARCHAR(255) COLLATE NOCASE,
  [BMPPos] SMALLINT,
  [ColorR2] SMALLINT,
  [ColorG2] SMALLINT,
  [ColorB2] SMALLINT,
  [BMPAPath] VARCHAR(255) COLLATE NOCASE,
  [MinScale] INTEGER,
  [MaxScale] CURRENCY,
  [IsActive] BOOLEAN,
  [IsEdit] BOOLEAN,
  [BMPUseScale] BOOLEAN,
  [BMPMinScale] DOUBLE,
  [BMPMaxScale] DOUBLE,
  [IsLabelOnly] BOOLEAN,
  [IsSubLayer] BOOLEAN,
  [ZMax] DOUBLE,
  [ZMin] DOUBLE
);
CREATE INDEX [L_EDIT$Code] ON [L_EDIT] ([Code]);
INSERT INTO [L_EDIT] VALUES (1, '手書き.ポイント', 'EDIT0001', 1, -1, 'EDIT', 255, 0, 0, 255, 0, 0, 0, 0, 1, -1, 0, 'ＭＳ Ｐゴシック', 9, 0, 0, 4, 0, 0, 901, '', 0, 0, 0, 0, '', 1, 1000000, -1, -1, 0, 1, 1, 0, 0, 1, 1);
INSERT INTO [L_EDIT] VALUES (2, '手書き.ライン', 'EDIT0002', 2, -1, 'EDIT', 0, 0, 255, 0, 0, 255, 0, 0, 2, -1, 0, 'ＭＳ Ｐゴシック', 9, 0, 0, 4, 0, 0, 902, '', 0, 0, 0, 0, '', 1, 1000000, -1, -1, 0, 1, 1, 0, 0, 1, 1);
INSERT INTO [L_EDIT] VALUES (3, '手書き.ポリゴン', 'EDIT0003', 3, -1, 'EDIT', 255, 255, 0, 0, 128, 0, 1, 0, 1, -1, 0, 'ＭＳ Ｐゴシック', 9, 0, 0, 4, 0, 0, 903, '', 0, 0, 0, 0, '', 1, 1000000, -1, -1, 0, 1, 1, 0, 0, 1, 1);
INSERT INTO [L_EDIT] VALUES (4, '手書き.円', 'EDIT0004', 4, -1, 'EDIT', 255, 192, 203, 255, 0, 255, 1, 0, 1, -1, 0, 'ＭＳ Ｐゴシック', 9, 0, 0, 4, 0, 0, 904, '', 0, 0, 0, 0, '', 1, 1000000, -1, -1, 0, 1, 1, 0, 0, 1, 1);
INSERT INTO [L_EDIT] VALUES (5, '手書き.文字', 'EDIT0005', 5, -1, 'EDIT', 0, 0, 0, 0, 0, 0, 0, 0, 1, -1, 0, 'ＭＳ Ｐゴシック', 9, 0, 0, 4, 0, 0, 905, '', 0, 0, 0, 0, '', 1, 1000000, -1, -1, 0, 1, 1, 0, 0, 1, 1);

CREATE TABLE [L_DM] (
  [No] INTEGER NOT NULL,
  [Name] VARCHAR(255) COLLATE NOCASE,
  [Code] VARCHAR(255) COLLATE NOCASE,
  [Type] SMALLINT,
  [Draw] BOOLEAN,
  [FileType] VARCHAR(255) COLLATE NOCASE,
  [ColorR] SMALLINT,
  [ColorG] SMALLINT,
  [ColorB] SMALLINT,
  [PgnColorR] SMALLINT,
  [PgnColorG] SMALLINT,
  [PgnColorB] SMALLINT,
  [Style] SMALLINT,
  [PgnStyle] SMALLINT,
  [Width] SMALLINT,
  [FillMode] BOOLEAN,
  [PgnMode] BOOLEAN,
  [FontName] VARCHAR(255) COLLATE NOCASE,
  [FontSize] SMALLINT,
  [FontPos] SMALLINT,
  [FontUline] SMALLINT,
  [FontStyle] INTEGER,
  [AtrLabNo] INTEGER,
  [FontStrike] SMALLINT,
  [Index] INTEGER,
  [BMPPath] VARCHAR(255) COLLATE NOCASE,
  [BMPPos] SMALLINT,
  [ColorR2] SMALLINT,
  [ColorG2] SMALLINT,
  [ColorB2] SMALLINT,
  [BMPAPath] VARCHAR(255) COLLATE NOCASE,
  [MinScale] INTEGER,
  [MaxScale] CURRENCY,
  [IsActive] BOOLEAN,
  [IsEdit] BOOLEAN,
  [BMPUseScale] BOOLEAN,
  [BMPMinScale] DOUBLE,
  [BMPMaxScale] DOUBLE,
  [IsLabelOnly] BOOLEAN,
  [IsSubLayer] BOOLEAN,
  [ZMax] DOUBLE,
  [ZMin] DOUBLE
);
CREATE INDEX [L_DM$Code] ON [L_DM] ([Code]);
INSERT INTO [L_DM] VALUES (1, 'DM.道路.道路縁', 'DM21012', 2, -1, 'DM', 128, 64, 0, 128, 64, 0, 0, 0, 1, -1, 0, 'ＭＳ Ｐゴシック', 9, 0, 0, 4, 0, 0, 510, '', 0, 0, 0, 0, '', 1, 1000000, -1, 0, 0, 1, 1, 0, 0, 1, 1);
INSERT INTO [L_DM] VALUES (2, 'DM.建物.普通建物', 'DM31013', 3, -1, 'DM', 255, 220, 180, 160, 82, 45, 1, 0, 1, -1, 0, 'ＭＳ Ｐゴシック', 9, 0, 0, 4, 0, 0, 520, '', 0, 0, 0, 0, '', 1, 1000000, -1, 0, 0, 1, 1, 0, 0, 1, 1);
INSERT INTO [L_DM] VALUES (3, 'DM.水部.水涯線', 'DM51012', 2, -1, 'DM', 0, 112, 192, 0, 112, 192, 0, 0, 1, -1, 0, 'ＭＳ Ｐゴシック', 9, 0, 0, 4, 0, 0, 530, '', 0, 0, 0, 0, '', 1, 1000000, -1, 0, 0, 1, 1, 0, 0, 1, 1);
INSERT INTO [L_DM] VALUES (4, 'DM.基準点.三角点', 'DM71011', 1, -1, 'DM', 0, 0, 0, 0, 0, 0, 2, 0, 1, -1, 0, 'ＭＳ Ｐゴシック', 9, 0, 0, 4, 0, 0, 540, '', 0, 0, 0, 0, '', 1, 1000000, -1, 0, 0, 1, 1, 0, 0, 1, 1);
INSERT INTO [L_DM] VALUES (5, 'DM.注記.地名', 'DM81015', 5, -1, 'DM', 0, 0, 0, 0, 0, 0, 0, 0, 1, -1, 0, 'ＭＳ Ｐゴシック', 9, 0, 0, 4, 0, 0, 550, '', 0, 0, 0, 0, '', 1, 1000000, -1, 0, 0, 1, 1, 0, 0, 1, 1);

CREATE TABLE [L_河川基盤] (
  [No] INTEGER NOT NULL,
  [Name] VARCHAR(255) COLLATE NOCASE,
  [Code] VARCHAR(255) COLLATE NOCASE,
  [Type] SMALLINT,
  [Draw] BOOLEAN,
  [FileType] VARCHAR(255) COLLATE NOCASE,
  [ColorR] SMALLINT,
  [ColorG] SMALLINT,
  [ColorB] SMALLINT,
  [PgnColorR] SMALLINT,
  [PgnColorG] SMALLINT,
  [PgnColorB] SMALLINT,
  [Style] SMALLINT,
  [PgnStyle] SMALLINT,
  [Width] SMALLINT,
  [FillMode] BOOLEAN,
  [PgnMode] BOOLEAN,
  [FontName] VARCHAR(255) COLLATE NOCASE,
  [FontSize] SMALLINT,
  [FontPos] SMALLINT,
  [FontUline] SMALLINT,
  [FontStyle] INTEGER,
  [AtrLabNo] INTEGER,
  [FontStrike] SMALLINT,
  [Index] INTEGER,
  [BMPPath] VARCHAR(255) COLLATE NOCASE,
  [BMPPos] SMALLINT,
  [ColorR2] SMALLINT,
  [ColorG2] SMALLINT,
  [ColorB2] SMALLINT,
  [BMPAPath] VARCHAR(255) COLLATE NOCASE,
  [MinScale] INTEGER,
  [MaxScale] CURRENCY,
  [IsActive] BOOLEAN,
  [IsEdit] BOOLEAN,
  [BMPUseScale] BOOLEAN,
  [BMPMinScale] DOUBLE,
  [BMPMaxScale] DOUBLE,
  [IsLabelOnly] BOOLEAN,
  [IsSubLayer] BOOLEAN,
  [ZMax] DOUBLE,
  [ZMin] DOUBLE
);
CREATE INDEX [L_河川基盤$Code] ON [L_河川基盤] ([Code]);
INSERT INTO [L_河川基盤] VALUES (1, '河川基盤.河川中心線', 'KB0001', 2, -1, '河川基盤', 0, 0, 255, 0, 0, 255, 0, 0, 2, -1, 0, 'ＭＳ Ｐゴシック', 9, 0, 0, 4, 0, 0, 610, '', 0, 0, 0, 0, '', 1, 1000000, -1, 0, 0, 1, 1, 0, 0, 1, 1);
INSERT INTO [L_河川基盤] VALUES (2, '河川基盤.堤防', 'KB0002', 2, -1, '河川基盤', 139, 69, 19, 139, 69, 19, 0, 0, 1, -1, 0, 'ＭＳ Ｐゴシック', 9, 0, 0, 4, 0, 0, 620, '', 0, 0, 0, 0, '', 1, 1000000, -1, 0, 0, 1, 1, 0, 0, 1, 1);
INSERT INTO [L_河川基盤] VALUES (3, '河川基盤.水域', 'KB0003', 3, -1, '河川基盤', 173, 216, 230, 0, 0, 255, 1, 0, 1, -1, 0, 'ＭＳ Ｐゴシック', 9, 0, 0, 4, 0, 0, 630, '', 0, 0, 0, 0, '', 1, 1000000, -1, 0, 0, 1, 1, 0, 0, 1, 1);
INSERT INTO [L_河川基盤] VALUES (4, '河川基盤.距離標.左岸', 'KB0004K', 1, -1, '河川基盤', 255, 0, 0, 255, 0, 0, 1, 0, 1, -1, 0, 'ＭＳ Ｐゴシック', 9, 0, 0, 4, 0, 0, 640, '', 0, 0, 0, 0, '', 1, 1000000, -1, 0, 0, 1, 1, 0, 0, 1, 1);
INSERT INTO [L_河川基盤] VALUES (5, '河川基盤.距離標.右岸', 'KB0004R', 1, -1, '河川基盤', 0, 128, 0, 0, 128, 0, 1, 0, 1, -1, 0, 'ＭＳ Ｐゴシック', 9, 0, 0, 4, 0, 0, 641, '', 0, 0, 0, 0, '', 1, 1000000, -1, 0, 0, 1, 1, 0, 0, 1, 1);
INSERT INTO [L_河川基盤] VALUES (6, '河川基盤.測線.左岸', 'KB0005K', 2, -1, '河川基盤', 255, 128, 0, 255, 128, 0, 3, 0, 1, -1, 0, 'ＭＳ Ｐゴシック', 9, 0, 0, 4, 0, 0, 650, '', 0, 0, 0, 0, '', 1, 1000000, -1, 0, 0, 1, 1, 0, 0, 1, 1);
INSERT INTO [L_河川基盤] VALUES (7, '河川基盤.測線.右岸', 'KB0005R', 2, -1, '河川基盤', 0, 160, 160, 0, 160, 160, 3, 0, 1, -1, 0, 'ＭＳ Ｐゴシック', 9, 0, 0, 4, 0, 0, 651, '', 0, 0, 0, 0, '', 1, 1000000, -1, 0, 0, 1, 1, 0, 0, 1, 1);

CREATE TABLE [L_数値地図2500] (
  [No] INTEGER NOT NULL,
  [Name] VARCHAR(255) COLLATE NOCASE,
  [Code] VARCHAR(255) COLLATE NOCASE,
  [Type] SMALLINT,
  [Draw] BOOLEAN,
  [FileType] VARCHAR(255) COLLATE NOCASE,
  [ColorR] SMALLINT,
  [ColorG] SMALLINT,
  [ColorB] SMALLINT,
  [PgnColorR] SMALLINT,
  [PgnColorG] SMALLINT,
  [PgnColorB] SMALLINT,
  [Style] SMALLINT,
  [PgnStyle] SMALLINT,
  [Width] SMALLINT,
  [FillMode] BOOLEAN,
  [PgnMode] BOOLEAN,
  [FontName] VARCHAR(255) COLLATE NOCASE,
  [FontSize] SMALLINT,
  [FontPos] SMALLINT,
  [FontUline] SMALLINT,
  [FontStyle] INTEGER,
  [AtrLabNo] INTEGER,
  [FontStrike] SMALLINT,
  [Index] INTEGER,
  [BMPPath] VARCHAR(255) COLLATE NOCASE,
  [BMPPos] SMALLINT,
  [ColorR2] SMALLINT,
  [ColorG2] SMALLINT,
  [ColorB2] SMALLINT,
  [BMPAPath] VARCHAR(255) COLLATE NOCASE,
  [MinScale] INTEGER,
  [MaxScale] CURRENCY,
  [IsActive] BOOLEAN,
  [IsEdit] BOOLEAN,
  [BMPUseScale] BOOLEAN,
  [BMPMinScale] DOUBLE,
  [BMPMaxScale] DOUBLE,
  [IsLabelOnly] BOOLEAN,
  [IsSubLayer] BOOLEAN,
  [ZMax] DOUBLE,
  [ZMin] DOUBLE
);
CREATE INDEX [L_数値地図2500$Code] ON [L_数値地図2500] ([Code]);
INSERT INTO [L_数値地図2500] VALUES (1, '数値地図2500.道路中心線', 'SD250001', 2, -1, '数値地図2500', 128, 64, 0, 128, 64, 0, 0, 0, 1, -1, 0, 'ＭＳ Ｐゴシック', 9, 0, 0, 4, 0, 0, 710, '', 0, 0, 0, 0, '', 1, 1000000, -1, 0, 0, 1, 1, 0, 0, 1, 1);
INSERT INTO [L_数値地図2500] VALUES (2, '数値地図2500.建物', 'SD250002', 3, -1, '数値地図2500', 255, 228, 196, 128, 128, 128, 1, 0, 1, -1, 0, 'ＭＳ Ｐゴシック', 9, 0, 0, 4, 0, 0, 720, '', 0, 0, 0, 0, '', 1, 1000000, -1, 0, 0, 1, 1, 0, 0, 1, 1);
INSERT INTO [L_数値地図2500] VALUES (3, '数値地図2500.行政界', 'SD250003', 2, -1, '数値地図2500', 128, 0, 128, 128, 0, 128, 3, 0, 1, -1, 0, 'ＭＳ Ｐゴシック', 9, 0, 0, 4, 0, 0, 730, '', 0, 0, 0, 0, '', 1, 1000000, -1, 0, 0, 1, 1, 0, 0, 1, 1);

CREATE TABLE [L_数値地図25000] (
  [No] INTEGER NOT NULL,
  [Name] VARCHAR(255) COLLATE NOCASE,
  [Code] VARCHAR(255) COLLATE NOCASE,
  [Type] SMALLINT,
  [Draw] BOOLEAN,
  [FileType] VARCHAR(255) COLLATE NOCASE,
  [ColorR] SMALLINT,
  [ColorG] SMALLINT,
  [ColorB] SMALLINT,
  [PgnColorR] SMALLINT,
  [PgnColorG] SMALLINT,
  [PgnColorB] SMALLINT,
  [Style] SMALLINT,
  [PgnStyle] SMALLINT,
  [Width] SMALLINT,
  [FillMode] BOOLEAN,
  [PgnMode] BOOLEAN,
  [FontName] VARCHAR(255) COLLATE NOCASE,
  [FontSize] SMALLINT,
  [FontPos] SMALLINT,
  [FontUline] SMALLINT,
  [FontStyle] INTEGER,
  [AtrLabNo] INTEGER,
  [FontStrike] SMALLINT,
  [Index] INTEGER,
  [BMPPath] VARCHAR(255) COLLATE NOCASE,
  [BMPPos] SMALLINT,
  [ColorR2] SMALLINT,
  [ColorG2] SMALLINT,
  [ColorB2] SMALLINT,
  [BMPAPath] VARCHAR(255) COLLATE NOCASE,
  [MinScale] INTEGER,
  [MaxScale] CURRENCY,
  [IsActive] BOOLEAN,
  [IsEdit] BOOLEAN,
  [BMPUseScale] BOOLEAN,
  [BMPMinScale] DOUBLE,
  [BMPMaxScale] DOUBLE,
  [IsLabelOnly] BOOLEAN,
  [IsSubLayer] BOOLEAN,
  [ZMax] DOUBLE,
  [ZMin] DOUBLE
);
CREATE INDEX [L_数値地図25000$Code] ON [L_数値地図25000] ([Code]);
INSERT INTO [L_数値地図25000] VALUES (1, '数値地図25000.道路', 'SD2K0001', 2, -1, '数値地図25000', 128, 64, 0, 128, 64, 0, 0, 0, 1, -1, 0, 'ＭＳ Ｐゴシック', 9, 0, 0, 4, 0, 0, 740, '', 0, 0, 0, 0, '', 1, 1000000, -1, 0, 0, 1, 1, 0, 0, 1, 1);
INSERT INTO [L_数値地図25000] VALUES (2, '数値地図25000.鉄道', 'SD2K0002', 2, -1, '数値地図25000', 0, 0, 0, 0, 0, 0, 1, 0, 2, -1, 0, 'ＭＳ Ｐゴシック', 9, 0, 0, 4, 0, 0, 750, '', 0, 0, 0, 0, '', 1, 1000000, -1, 0, 0, 1, 1, 0, 0, 1, 1);
INSERT INTO [L_数値地図25000] VALUES (3, '数値地図25000.地名', 'SD2K0003', 5, -1, '数値地図25000', 0, 0, 0, 0, 0, 0, 0, 0, 1, -1, 0, 'ＭＳ Ｐゴシック', 9, 0, 0, 4, 0, 0, 760, '', 0, 0, 0, 0, '', 1, 1000000, -1, 0, 0, 1, 1, 0, 0, 1, 1);

CREATE TABLE [L_HTF] (
  [No] INTEGER NOT NULL,
  [Name] VARCHAR(255) COLLATE NOCASE,
  [Code] VARCHAR(255) COLLATE NOCASE,
  [Type] SMALLINT,
  [Draw] BOOLEAN,
  [FileType] VARCHAR(255) COLLATE NOCASE,
  [ColorR] SMALLINT,
  [ColorG] SMALLINT,
  [ColorB] SMALLINT,
  [PgnColorR] SMALLINT,
  [PgnColorG] SMALLINT,
  [PgnColorB] SMALLINT,
  [Style] SMALLINT,
  [PgnStyle] SMALLINT,
  [Width] SMALLINT,
  [FillMode] BOOLEAN,
  [PgnMode] BOOLEAN,
  [FontName] VARCHAR(255) COLLATE NOCASE,
  [FontSize] SMALLINT,
  [FontPos] SMALLINT,
  [FontUline] SMALLINT,
  [FontStyle] INTEGER,
  [AtrLabNo] INTEGER,
  [FontStrike] SMALLINT,
  [Index] INTEGER,
  [BMPPath] VARCHAR(255) COLLATE NOCASE,
  [BMPPos] SMALLINT,
  [ColorR2] SMALLINT,
  [ColorG2] SMALLINT,
  [ColorB2] SMALLINT,
  [BMPAPath] VARCHAR(255) COLLATE NOCASE,
  [MinScale] INTEGER,
  [MaxScale] CURRENCY,
  [IsActive] BOOLEAN,
  [IsEdit] BOOLEAN,
  [BMPUseScale] BOOLEAN,
  [BMPMinScale] DOUBLE,
  [BMPMaxScale] DOUBLE,
  [IsLabelOnly] BOOLEAN,
  [IsSubLayer] BOOLEAN,
  [ZMax] DOUBLE,
  [ZMin] DOUBLE
);
CREATE INDEX [L_HTF$Code] ON [L_HTF] ([Code]);
INSERT INTO [L_HTF] VALUES (1, 'HTF.道路', 'HTF11000', 2, -1, 'HTF', 128, 64, 0, 128, 64, 0, 0, 0, 1, -1, 0, 'ＭＳ Ｐゴシック', 9, 0, 0, 4, 0, 0, 810, '', 0, 0, 0, 0, '', 1, 1000000, -1, 0, 0, 1, 1, 0, 0, 1, 1);
INSERT INTO [L_HTF] VALUES (2, 'HTF.鉄道', 'HTF12000', 2, -1, 'HTF', 0, 0, 0, 0, 0, 0, 1, 0, 2, -1, 0, 'ＭＳ Ｐゴシック', 9, 0, 0, 4, 0, 0, 820, '', 0, 0, 0, 0, '', 1, 1000000, -1, 0, 0, 1, 1, 0, 0, 1, 1);
INSERT INTO [L_HTF] VALUES (3, 'HTF.建物', 'HTF21000', 3, -1, 'HTF', 255, 228, 196, 128, 128, 128, 1, 0, 1, -1, 0, 'ＭＳ Ｐゴシック', 9, 0, 0, 4, 0, 0, 830, '', 0, 0, 0, 0, '', 1, 1000000, -1, 0, 0, 1, 1, 0, 0, 1, 1);
INSERT INTO [L_HTF] VALUES (4, 'HTF.注記', 'HTF51000', 5, -1, 'HTF', 0, 0, 0, 0, 0, 0, 0, 0, 1, -1, 0, 'ＭＳ Ｐゴシック', 9, 0, 0, 4, 0, 0, 840, '', 0, 0, 0, 0, '', 1, 1000000, -1, 0, 0, 1, 1, 0, 0, 1, 1);

CREATE TABLE [L_基盤地図情報] (
  [No] INTEGER NOT NULL,
  [Name] VARCHAR(255) COLLATE NOCASE,
  [Code] VARCHAR(255) COLLATE NOCASE,
  [Type] SMALLINT,
  [Draw] BOOLEAN,
  [FileType] VARCHAR(255) COLLATE NOCASE,
  [ColorR] SMALLINT,
  [ColorG] SMALLINT,
  [ColorB] SMALLINT,
  [PgnColorR] SMALLINT,
  [PgnColorG] SMALLINT,
  [PgnColorB] SMALLINT,
  [Style] SMALLINT,
  [PgnStyle] SMALLINT,
  [Width] SMALLINT,
  [FillMode] BOOLEAN,
  [PgnMode] BOOLEAN,
  [FontName] VARCHAR(255) COLLATE NOCASE,
  [FontSize] SMALLINT,
  [FontPos] SMALLINT,
  [FontUline] SMALLINT,
  [FontStyle] INTEGER,
  [AtrLabNo] INTEGER,
  [FontStrike] SMALLINT,
  [Index] INTEGER,
  [BMPPath] VARCHAR(255) COLLATE NOCASE,
  [BMPPos] SMALLINT,
  [ColorR2] SMALLINT,
  [ColorG2] SMALLINT,
  [ColorB2] SMALLINT,
  [BMPAPath] VARCHAR(255) COLLATE NOCASE,
  [MinScale] INTEGER,
  [MaxScale] CURRENCY,
  [IsActive] BOOLEAN,
  [IsEdit] BOOLEAN,
  [BMPUseScale] BOOLEAN,
  [BMPMinScale] DOUBLE,
  [BMPMaxScale] DOUBLE,
  [IsLabelOnly] BOOLEAN,
  [IsSubLayer] BOOLEAN,
  [ZMax] DOUBLE,
  [ZMin] DOUBLE
);
CREATE INDEX [L_基盤地図情報$Code] ON [L_基盤地図情報] ([Code]);
INSERT INTO [L_基盤地図情報] VALUES (1, '基盤地図情報.行政区画界線', 'AdmBdy', 2, -1, 'JPGIS', 128, 0, 128, 128, 0, 128, 3, 0, 1, -1, 0, 'ＭＳ Ｐゴシック', 9, 0, 0, 4, 0, 0, 410, '', 0, 0, 0, 0, '', 1, 1000000, -1, 0, 0, 1, 1, 0, 0, 1, 1);
INSERT INTO [L_基盤地図情報] VALUES (2, '基盤地図情報.道路縁', 'RdEdg', 2, -1, 'JPGIS', 128, 64, 0, 128, 64, 0, 0, 0, 1, -1, 0, 'ＭＳ Ｐゴシック', 9, 0, 0, 4, 0, 0, 420, '', 0, 0, 0, 0, '', 1, 1000000, -1, 0, 0, 1, 1, 0, 0, 1, 1);
INSERT INTO [L_基盤地図情報] VALUES (3, '基盤地図情報.建築物', 'BldA', 3, -1, 'JPGIS', 255, 228, 196, 128, 128, 128, 1, 0, 1, -1, 0, 'ＭＳ Ｐゴシック', 9, 0, 0, 4, 0, 0, 430, '', 0, 0, 0, 0, '', 1, 1000000, -1, 0, 0, 1, 1, 0, 0, 1, 1);
INSERT INTO [L_基盤地図情報] VALUES (4, '基盤地図情報.水涯線', 'WL', 2, -1, 'JPGIS', 0, 112, 192, 0, 112, 192, 0, 0, 1, -1, 0, 'ＭＳ Ｐゴシック', 9, 0, 0, 4, 0, 0, 440, '', 0, 0, 0, 0, '', 1, 1000000, -1, 0, 0, 1, 1, 0, 0, 1, 1);
INSERT INTO [L_基盤地図情報] VALUES (5, '基盤地図情報.等高線', 'Cntr', 2, -1, 'JPGIS', 160, 82, 45, 160, 82, 45, 0, 0, 1, -1, 0, 'ＭＳ Ｐゴシック', 9, 0, 0, 4, 0, 0, 450, '', 0, 0, 0, 0, '', 1, 1000000, -1, 0, 0, 1, 1, 0, 0, 1, 1);
INSERT INTO [L_基盤地図情報] VALUES (6, '基盤地図情報.標高点', 'ElevPt', 1, -1, 'JPGIS', 160, 82, 45, 160, 82, 45, 2, 0, 1, -1, 0, 'ＭＳ Ｐゴシック', 9, 0, 0, 4, 0, 0, 460, '', 0, 0, 0, 0, '', 1, 1000000, -1, 0, 0, 1, 1, 0, 0, 1, 1);

