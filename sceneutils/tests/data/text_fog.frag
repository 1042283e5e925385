#version 130
#extension GL_ARB_compatibility : enable
uniform sampler2D BaseTexture0;
uniform float fogDensity;

vec4 fog(vec4 color){
    const float LOG2 = 1.442695;
    vec4 fogColor = gl_LightSource[0].diffuse * vec4(1.0, 1.0, 1.0, 0.0);
    float z = gl_FragCoord.z / gl_FragCoord.w;
    float fogFactor = exp2(-fogDensity * fogDensity * z * z * LOG2);
    fogFactor = clamp(fogFactor, 0.0, 1.0);
    return mix(fogColor, color, fogFactor);
}
void main(void)
{
vec4 color = gl_Color;
vec4 textureColor = texture2D( BaseTexture0, gl_TexCoord[0].xy );
color.rgb = color.rgb + textureColor.rgb;
color.a = color.a * textureColor.a;
color = fog(color);gl_FragColor = color;}
