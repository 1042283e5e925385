// Clumps of loose soil: the three soil textures mixed by the clump's composition, darker when wet,
// paler when frozen, and fogged.
#version 130

uniform sampler2D ClayTex;
uniform sampler2D SiltTex;
uniform sampler2D SandTex;
uniform float clayPercentage;
uniform float siltPercentage;
uniform float sandPercentage;
uniform float waterVolumePercentage;
uniform float frozenPercentage;
uniform float fogDensity;

void main()
{
    vec2 uv = gl_TexCoord[0].st;
    float total = max(clayPercentage + siltPercentage + sandPercentage, 0.001);
    vec3 colour = (clayPercentage * texture2D(ClayTex, uv).rgb + siltPercentage * texture2D(SiltTex, uv).rgb +
                   sandPercentage * texture2D(SandTex, uv).rgb) /
                  total;
    colour *= 1.0 - 0.5 * clamp(waterVolumePercentage, 0.0, 1.0);
    colour = mix(colour, vec3(0.9, 0.93, 1.0), 0.5 * clamp(frozenPercentage, 0.0, 1.0));
    float depth = gl_FragCoord.z / gl_FragCoord.w;
    float fog = clamp(exp(-fogDensity * fogDensity * depth * depth), 0.0, 1.0);
    gl_FragColor = vec4(mix(gl_Fog.color.rgb, colour, fog), 1.0);
}
