// Deformed terrain pages, drawn over the loaded terrain where the ground changed. A post's change mark
// (DepthTex: 1 at a changed post, 0.5 beside it) decides the page's opacity: none below changedThreshold,
// rising from changedThresholdMin to full at changedThresholdMax, so the page blends into the loaded
// terrain at the edge of a change. Where the ground was dug the surface turns to the soil below, darker
// with depth (LayerTex); loose soil (LooseSoilTex) lies on top. With soil attributes on, the soil image
// (SoilAttributeTex: clay, silt, sand, water share) and the water image (SoilAttributeTex2: frozen
// share, standing water) decide the soil and its wetness; both hold a block of pages, in which this page's
// cell is SoilAttributeTextureOffset (column, row, pages per block side).
#version 130

uniform sampler2D TerrainTex;
uniform sampler2D LayerTex;
uniform sampler2D DepthTex;
uniform sampler2D LooseSoilTex;
uniform sampler2D ClayTex;
uniform sampler2D SiltTex;
uniform sampler2D SandTex;
uniform sampler2D ClayNormalMapTex;
uniform sampler2D ClayHeightMapTex;
uniform sampler2D ClaySpecularMapTex;
uniform sampler2D SiltNormalMapTex;
uniform sampler2D SiltHeightMapTex;
uniform sampler2D SiltSpecularMapTex;
uniform sampler2D SandNormalMapTex;
uniform sampler2D SandHeightMapTex;
uniform sampler2D SandSpecularMapTex;
uniform sampler2DShadow ShadowTex;
uniform sampler2D SoilAttributeTex;
uniform sampler2D SoilAttributeTex2;
uniform vec3 SoilAttributeTextureOffset;

uniform bool SoilAttributesEnabled;
uniform bool UseShadows;
// Metres of ground one soil texture covers, and of one detail (normal, height, specular) map.
uniform vec2 Spacing;
uniform vec2 GridSize;
uniform vec4 SunAmbient;
uniform vec4 SunDiffuse;
uniform vec4 SunSpecular;
uniform float fogDensity;
uniform float changedThreshold;
uniform float changedThresholdMin;
uniform float changedThresholdMax;

in vec2 postCoord;
in vec2 groundCoord;
in vec3 eyeNormal;
in vec3 eyePosition;
in vec4 shadowCoord;

// Parallax depth of the detail maps (metres).
const float PARALLAX = 0.02;
// Just in front of the cleared depth.
const float FAR_DEPTH = 0.9999999;

// The post's texel in the block images (the page's own texels while no block is bound).
vec2 soilCoord()
{
    return (SoilAttributeTextureOffset.xy + postCoord) / max(SoilAttributeTextureOffset.z, 1.0);
}

vec3 soilMix()
{
    vec3 mix3 = vec3(1.0, 0.0, 0.0);
    if (SoilAttributesEnabled)
    {
        vec3 soil = texture2D(SoilAttributeTex, soilCoord()).rgb;
        float total = soil.r + soil.g + soil.b;
        if (total > 0.001)
            mix3 = soil / total;
    }
    return mix3;
}

void main()
{
    float mark = texture2D(DepthTex, postCoord).r;
    if (mark < changedThreshold)
        discard;
    float alpha = smoothstep(changedThresholdMin, changedThresholdMax, mark);

    vec3 share = soilMix();
    vec2 detailUv = groundCoord / max(GridSize, vec2(0.001));
    vec3 view = normalize(-eyePosition);
    float relief = share.r * texture2D(ClayHeightMapTex, detailUv).r +
                   share.g * texture2D(SiltHeightMapTex, detailUv).r +
                   share.b * texture2D(SandHeightMapTex, detailUv).r;
    detailUv += view.xy * (relief - 0.5) * PARALLAX / max(GridSize, vec2(0.001));
    vec2 soilUv = groundCoord / max(Spacing, vec2(0.001));

    vec3 soilColour = share.r * texture2D(ClayTex, soilUv).rgb + share.g * texture2D(SiltTex, soilUv).rgb +
                      share.b * texture2D(SandTex, soilUv).rgb;
    vec3 detailNormal = share.r * texture2D(ClayNormalMapTex, detailUv).xyz +
                        share.g * texture2D(SiltNormalMapTex, detailUv).xyz +
                        share.b * texture2D(SandNormalMapTex, detailUv).xyz;
    float shine = share.r * texture2D(ClaySpecularMapTex, detailUv).r +
                  share.g * texture2D(SiltSpecularMapTex, detailUv).r +
                  share.b * texture2D(SandSpecularMapTex, detailUv).r;

    // Half the depth below the loaded terrain: the deeper, the more bare soil and the darker.
    float depth = texture2D(LayerTex, postCoord).r;
    float loose = texture2D(LooseSoilTex, postCoord).r;
    vec3 ground = texture2D(TerrainTex, groundCoord / 4.0).rgb;
    float bare = clamp(mark * 2.0 - 1.0 + depth * 4.0 + loose * 8.0, 0.0, 1.0);
    vec3 colour = mix(ground, soilColour, bare) * (1.0 - 0.6 * clamp(depth, 0.0, 1.0));

    float wetness = 0.0;
    if (SoilAttributesEnabled)
        wetness = max(texture2D(SoilAttributeTex, soilCoord()).a, texture2D(SoilAttributeTex2, soilCoord()).g);
    colour *= 1.0 - 0.4 * wetness;

    vec3 normal = normalize(eyeNormal + gl_NormalMatrix * ((detailNormal * 2.0 - 1.0) * vec3(0.5, 0.5, 0.0)));
    vec3 sun = normalize(gl_LightSource[0].position.xyz);
    float lit = 1.0;
    if (UseShadows)
        lit = shadow2DProj(ShadowTex, shadowCoord).r;
    float diffuse = max(dot(normal, sun), 0.0) * lit;
    float specular = pow(max(dot(reflect(-sun, normal), view), 0.0), 16.0) * (shine + 0.5 * wetness) * lit;
    vec3 shaded = colour * (SunAmbient.rgb + SunDiffuse.rgb * diffuse) + SunSpecular.rgb * specular;

    float fog = clamp(exp(-fogDensity * fogDensity * dot(eyePosition, eyePosition)), 0.0, 1.0);
    gl_FragColor = vec4(mix(gl_Fog.color.rgb, shaded, fog), alpha);
    // Where the page only blends in, the stencil lets the loaded terrain draw too, and it draws after the
    // pages: such fragments stay at the far plane so that they never hide the terrain behind them.
    gl_FragDepth = alpha < 1.0 ? FAR_DEPTH : gl_FragCoord.z;
}
